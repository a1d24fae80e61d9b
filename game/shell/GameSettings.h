#pragma once
#include <string>

// What a build of the game is configured with, as opposed to what the player chooses (SetManager).
// Each value starts as a placeholder that names itself as one; a release build sets the real ones
// before the first scene loads (the consent component takes its value when it is made, the title's
// privacy link reads its own at each tap). The game warns in the log whenever it uses a placeholder.
struct GameSettings {
  static constexpr const char* PlaceholderPublisherId = "pub-0000000000000000";
  // The ".example" domain never belongs to anyone, so the placeholder cannot open a stranger's page.
  // The address opener only opens addresses that name an application (query key id), so the page is
  // asked for this game's own.
  static constexpr const char* PlaceholderPrivacyUrl =
      "https://pelvorn.example/privacy?id=com.pelvorn.tarvix";

  // The publisher account identifier of the application's advertising account, handed to the
  // Android-side consent checker ("checkConsentStatus").
  static inline std::string publisherId = PlaceholderPublisherId;
  // The privacy-policy page the title's privacy link opens in the system browser.
  static inline std::string privacyUrl = PlaceholderPrivacyUrl;

  // Both back to the placeholders (tests).
  static void Reset() {
    publisherId = PlaceholderPublisherId;
    privacyUrl = PlaceholderPrivacyUrl;
  }
};
