#pragma once
// What the app hands the advertisement service and the consent gate: the
// HTTP client and the three ad SDKs of this platform. Null members mean the
// platform has none (no requests are made, that advertising stays off).
namespace eng {
class HttpClient;
namespace ads {
class AdNetworkSdk;
class MediationSdk;
class VideoAdSdk;
}  // namespace ads
}  // namespace eng

namespace slots {

struct AdPlatform {
  eng::HttpClient* http = nullptr;
  eng::ads::AdNetworkSdk* network = nullptr;
  eng::ads::MediationSdk* mediation = nullptr;
  eng::ads::VideoAdSdk* video = nullptr;
};

// The one registration the app fills in (tests set and clear it). Must
// outlive every service that uses it.
AdPlatform& adPlatform();

}  // namespace slots
