/*
 * Looks up the first value of a possibly repeated parameter or header; the map's own comparator
 * decides whether case counts, so one template serves both map types.
 */
#include "server/plain_http.hpp"

#include <algorithm>
#include <cctype>

namespace slots::server {
namespace {

template <typename Map>
std::string FirstValue(const Map& map, const std::string& name) {
  // multimap::find may land on any of several equal keys; lower_bound is the first.
  const auto it = map.lower_bound(name);
  // lower_bound can stop on a later key, so name sorting before it->first means the name is
  // absent.
  return it == map.end() || map.key_comp()(name, it->first) ? std::string() : it->second;
}

}  // namespace

bool CaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts keep bytes above 0x7f from reaching tolower as negative values, which is
    // undefined.
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

std::string PlainRequest::Param(const std::string& name) const { return FirstValue(params, name); }
std::string PlainRequest::Header(const std::string& name) const { return FirstValue(headers, name); }
std::string PlainReply::Header(const std::string& name) const { return FirstValue(headers, name); }

}  // namespace slots::server
