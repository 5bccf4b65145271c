// Deployment settings: every address and key from one file with environment
// overrides; malformed keys are dropped without their value reaching the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/engine/log.hpp"
#include "platform/engine/resources.hpp"
#include "profile/deployment.hpp"
#include "support/temp_dir.hpp"

using namespace slots;

TEST(Deployment, TheShippedFileHasEveryKeyInItsForm) {
  eng::Log log;
  eng::LogCapture cap(log);
  const DeploymentSettings d = LoadDeploymentSettings(eng::Resources(SLOTS_ASSETS_DIR), log);
  // front() is evaluated only if the expectation fails, when there is at least one line to show.
  // An empty log means that loading the shipped file raised no complaint.
  EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
  EXPECT_TRUE(IsLowerHex(d.mediationKey, 48));
  EXPECT_TRUE(IsLowerHex(d.videoAppId, 24));
  EXPECT_TRUE(IsAdNetworkId(d.pelorAppId, '~'));
  EXPECT_TRUE(IsAdNetworkId(d.pelorBanner, '/'));
  EXPECT_TRUE(IsAdNetworkId(d.pelorInterstitial, '/'));
  EXPECT_EQ(d.SourceAdsUrl(), d.serverBase + "/slots/sourceads.php");
  EXPECT_EQ(d.CountryCodeUrl(), d.serverBase + "/slots/country-code.php");
  EXPECT_EQ(d.adVendorPrivacyUrl.rfind("https://", 0), 0u);
  EXPECT_FALSE(d.consentNotice.empty());
  EXPECT_FALSE(d.adRequest.testDevices.empty());
}

// Each value is judged separately, so the well-formed videoAppId and pelorInterstitial are kept
// beside the rejected ones. The mediation key has the required 48 characters and fails only
// because some of its letters are upper case.
TEST(Deployment, MalformedSecretsAreDroppedAndNeverLogged) {
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "deployment.json") << R"({
    "server": "http://10.0.0.5:9000/",
    "mediationKey": "ABCDEF0123456789abcdef0123456789abcdef0123456789",
    "videoAppId": "0123456789abcdef01234567",
    "pelorAppId": "pl-app-pub-4815162342108675/2718281828",
    "pelorBanner": "pl-app-pub-48151623421086X5/3141592653",
    "pelorInterstitial": "pl-app-pub-4815162342108675/1618033988",
    "countryCodePath": "/slots/country-code.php?x=1"
  })";
  eng::Log log;
  eng::LogCapture cap(log);
  const DeploymentSettings d = LoadDeploymentSettings(eng::Resources(dir.path()), log);
  // The trailing slash is removed from the server address, because the paths appended to it begin
  // with one.
  EXPECT_EQ(d.serverBase, "http://10.0.0.5:9000");
  EXPECT_TRUE(d.mediationKey.empty());  // upper-case digits
  EXPECT_EQ(d.videoAppId, "0123456789abcdef01234567");
  EXPECT_TRUE(d.pelorAppId.empty());    // a unit separator in an application id
  EXPECT_TRUE(d.pelorBanner.empty());   // a letter among the digits
  EXPECT_EQ(d.pelorInterstitial, "pl-app-pub-4815162342108675/1618033988");
  // A path that carries a query is refused, and the address built from it is then empty instead of
  // half valid.
  EXPECT_TRUE(d.CountryCodeUrl().empty());
  // The log may name the setting that was dropped, as the last check requires, but must not quote
  // any part of its value.
  for (const auto& line : cap.lines()) {
    EXPECT_EQ(line.find("ABCDEF"), std::string::npos) << line;
    EXPECT_EQ(line.find("pl-app-pub"), std::string::npos) << line;
  }
  EXPECT_TRUE(cap.ContainsSubstring("mediationKey"));
}

TEST(Deployment, TheEnvironmentOverridesTheFile) {
  testing_support::TempDir dir;
  std::ofstream(dir.path() / "deployment.json") << R"({"server": "http://127.0.0.1:1", "videoAppId": "0123456789abcdef01234567"})";
  setenv("SLOTS_SERVER", "https://slots.example.org", 1);
  setenv("SLOTS_VIDEO_APP_ID", "fedcba9876543210fedcba98", 1);
  eng::Log log;
  const DeploymentSettings d = LoadDeploymentSettings(eng::Resources(dir.path()), log);
  // The variables are removed before the checks. The loaded settings hold their own values by
  // then, and later tests in the same process do not inherit the override.
  unsetenv("SLOTS_SERVER");
  unsetenv("SLOTS_VIDEO_APP_ID");
  EXPECT_EQ(d.serverBase, "https://slots.example.org");
  EXPECT_EQ(d.videoAppId, "fedcba9876543210fedcba98");
}

// The lengths of the digit groups count, not just the total. Moving one digit across the separator
// gives 15 and 11 instead of 16 and 10, which keeps the overall length and is still refused.
TEST(Deployment, IdsFromElsewhereMustHaveTheBuiltInForm) {
  const std::string builtIn = "pl-app-pub-4815162342108675/3141592653";
  struct Case {
    const char* id;
    bool ok;
  } cases[] = {
      {"pl-app-pub-1111111111111111/2222222222", true},
      {"xx-app-pub-1111111111111111/2222222222", false},  // another publisher prefix
      {"pl-app-pub-1111111111111111~2222222222", false},  // another separator
      {"pl-app-pub-111111111111111/22222222222", false},  // digits shifted
      {"pl-app-pub-1111111111111111/222222222", false},   // short
      {"", false},
      {"pl-app-pub-1111111111111111/2222222222|x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasFormOf(c.id, builtIn), c.ok) << c.id;
  // The pattern must itself be a well-formed id, otherwise nothing matches it.
  EXPECT_FALSE(HasFormOf(builtIn, "not an id"));
}
