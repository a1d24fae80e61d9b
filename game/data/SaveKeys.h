#pragma once
#include <array>
#include <string_view>

// Every key the game keeps in the preference store, for reference and for tests. The records that
// own the keys (Player, Car, Map, Episode, Set, the sign-in and consent code) use their own constants;
// this list says what the whole store may contain and what each key reads as when absent.
//
// A prefix entry stands for the prefix followed directly by an item number in decimal, with no
// separator and no leading zeros ("STR_STAR" + 12 -> "STR_STAR12"). A colour entry stands for four
// float keys, the key followed by SaveStore::STR_COLOR_R / _G / _B / _A.

enum class SaveKeyType { Int, Float, String, Bool, Color };

// Engine: read and written directly through tx::PrefStore. SaveStore: through the SaveStore front,
// which is what gives bools and colours their encodings.
enum class SavePath { Engine, SaveStore };

struct SaveKey {
  std::string_view key;  // the whole key, or the prefix when `prefix` is set
  bool prefix;           // followed by a car, map, episode, goods or colour number
  SaveKeyType type;
  std::string_view defaultValue;  // as text; a table or template value is named in words
  SavePath path;
  std::string_view meaning;
};

inline constexpr std::array<SaveKey, 44> SaveKeys{{
    // Player profile and currencies
    {"STR_COINS", false, SaveKeyType::Int, "player table defaultcoins", SavePath::Engine, "coins"},
    {"STR_TICKETS", false, SaveKeyType::Int, "player table defaultdiamond", SavePath::Engine, "diamonds"},
    {"STR_NOS", false, SaveKeyType::Int, "player table defaultnos", SavePath::Engine, "nitro charges"},
    {"STR_USEDNOS", false, SaveKeyType::Int, "0", SavePath::Engine, "nitro charges used so far"},
    {"STR_GETCOINS", false, SaveKeyType::Int, "0", SavePath::Engine, "coins received so far"},
    {"STR_USEDDIA", false, SaveKeyType::Int, "0", SavePath::Engine, "diamonds spent so far"},
    {"STR_PLAYNUM", false, SaveKeyType::Int, "0", SavePath::Engine, "races started"},
    {"STR_START", false, SaveKeyType::Int, "0", SavePath::Engine, "number of application starts"},
    {"STR_GUIDE_ED", false, SaveKeyType::Bool, "false", SavePath::SaveStore, "tutorial finished"},
    {"STR_REMOVE_ADS", false, SaveKeyType::Bool, "false", SavePath::SaveStore, "advertisements removed"},
    {"STR_FRIST_THREE", false, SaveKeyType::Bool, "false", SavePath::SaveStore,
     "flag read by the results screen"},
    {"STR_FRIST_UNLOCKCAR_LEVEL_C", false, SaveKeyType::Bool, "false", SavePath::SaveStore,
     "a car of a class other than C was bought"},
    {"STR_FRIST_USEDNOSNUM", false, SaveKeyType::Bool, "false", SavePath::SaveStore,
     "flag read by the results screen"},
    {"STR_GOOD", true, SaveKeyType::Bool, "false", SavePath::SaveStore, "goods item bought (by goods id)"},

    // Car roster and upgrades (by car id)
    {"C.active", true, SaveKeyType::Bool, "true", SavePath::SaveStore, "car locked"},
    {"INT_SPEEDLEVEL", true, SaveKeyType::Int, "0", SavePath::SaveStore, "top-speed step"},
    {"INT_BRAKELEVEL", true, SaveKeyType::Int, "0", SavePath::SaveStore, "brake step"},
    {"INT_FUELLEVEL", true, SaveKeyType::Int, "0", SavePath::SaveStore, "nitro-capacity step"},
    {"INT_ACCLEVEL", true, SaveKeyType::Int, "0", SavePath::SaveStore, "acceleration step"},
    {"STR_COLOR", true, SaveKeyType::Color, "the car template's body colour", SavePath::SaveStore,
     "applied paint"},
    {"STR_FRIST_SET_COLOR", true, SaveKeyType::Bool, "false", SavePath::SaveStore, "factory colour recorded"},
    {"STR_INIT_COLOR", true, SaveKeyType::Color, "the car template's body colour", SavePath::SaveStore,
     "factory colour"},
    {"STR_COLORLODKED", true, SaveKeyType::Bool, "true", SavePath::SaveStore,
     "paint colour 0-9 still locked, shared by all cars"},

    // Map and episode progress (by map id, episode id)
    {"STR_MAPLOCKED", true, SaveKeyType::Bool, "true", SavePath::SaveStore, "map locked"},
    {"STR_STAR", true, SaveKeyType::Int, "0", SavePath::SaveStore, "best star count"},
    {"STR_BESTTIME", true, SaveKeyType::Float, "0.0", SavePath::SaveStore,
     "best time in seconds, 0 = never finished"},
    {"EPISODE_LOCKED", true, SaveKeyType::Bool, "true", SavePath::SaveStore, "episode locked"},

    // Settings
    {"Mute", false, SaveKeyType::Bool, "false", SavePath::SaveStore, "sound muted"},
    {"STR_BLUR", false, SaveKeyType::Bool, "true", SavePath::SaveStore, "motion blur on"},
    {"STR_CONTROL", false, SaveKeyType::Int, "0", SavePath::Engine, "steering control type"},
    {"STR_CAMERA", false, SaveKeyType::Int, "0", SavePath::Engine, "camera choice"},
    {"STR_LANGUAGE", false, SaveKeyType::Int, "1", SavePath::Engine, "language, a LanguageType value"},
    {"STR_MUSIC_VOLUME", false, SaveKeyType::Float, "0.5", SavePath::Engine, "music volume"},
    {"STR_SOUND_VOLUME", false, SaveKeyType::Float, "1.0", SavePath::Engine, "effects volume"},

    // Daily sign-in
    {"SIGNNUM", false, SaveKeyType::Int, "0", SavePath::Engine, "days signed in"},
    {"Year_STR", false, SaveKeyType::Int, "2018", SavePath::Engine, "year of the last sign-in"},
    {"Month_STR", false, SaveKeyType::Int, "4", SavePath::Engine, "month of the last sign-in"},
    {"Day_STR", false, SaveKeyType::Int, "16", SavePath::Engine, "day of the last sign-in"},
    {"Hour_STR", false, SaveKeyType::Int, "10", SavePath::Engine, "hour of the last sign-in"},
    {"Minute_STR", false, SaveKeyType::Int, "30", SavePath::Engine, "minute of the last sign-in"},
    {"Second_STR", false, SaveKeyType::Int, "5", SavePath::Engine, "second of the last sign-in"},

    // Garage first visit
    {"isfristfrist", false, SaveKeyType::Int, "1", SavePath::Engine,
     "1 until the garage was shown once, then 2"},

    // Ad consent
    {"isLocationInEeaStr", false, SaveKeyType::String, "false", SavePath::Engine,
     "consent: player in the European Economic Area"},
    {"mShowNonPersonalizedAdRequestsStr", false, SaveKeyType::String, "false", SavePath::Engine,
     "consent: non-personalised advertisements chosen"},
}};
