#pragma once
// The three ad SDKs of this platform, as an engine service the app adds
// (engine.services().Add<AdPlatform>(...)); a null member means the platform
// has none and that advertising stays off. The advertisement service and the
// consent gate make their requests through the engine's eng::HttpService.
namespace eng::ads {
class AdNetworkSdk;
class MediationSdk;
class VideoAdSdk;
}  // namespace eng::ads

namespace slots {

struct AdPlatform {
  eng::ads::AdNetworkSdk* network = nullptr;
  eng::ads::MediationSdk* mediation = nullptr;
  eng::ads::VideoAdSdk* video = nullptr;
};

}  // namespace slots
