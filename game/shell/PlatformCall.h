#pragma once
#include <string>

// Android framework calls the game makes itself: the package manager, store pages, the share sheet.
class PlatformCall {
 public:
  static constexpr const char* productName = "Tarvix";
  static constexpr const char* storePackage = "com.android.vending";

  // The store application's page for a package, and the store's public web page for it.
  static std::string StoreLink(const std::string& pName);
  static std::string WebLink(const std::string& pName);

  // The application is installed (the package manager has a launch intent for it).
  static bool ChecakPacakge(const std::string& pName);
  static void OpenGooglePlay(const std::string& pName);
  static void RateGame();
  static void OpenDownload(const std::string& pName);
  static void ShareOther();
};
