#include "profile/profile_services.hpp"

namespace slots {

ProfileServices& profileServices() {
  // Built on the first call, so start-up order across files does not matter.
  static ProfileServices services;
  return services;
}

}  // namespace slots
