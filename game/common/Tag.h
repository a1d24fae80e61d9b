/*
 * Shared spellings for tags and layer names, so the code that sets one and the code that compares
 * it cannot drift apart.
 */
#pragma once

// Tags that scene objects carry and that collision and trigger code compares.
struct Tag {
  static constexpr const char* Player = "Player";
  static constexpr const char* AI = "AI";
  static constexpr const char* Wall = "Wall";
  static constexpr const char* Road = "Road";
  static constexpr const char* StartPos = "StartPos";
  static constexpr const char* NOS1 = "NOS1";
  static constexpr const char* NOS2 = "NOS2";
  static constexpr const char* Tie = "Tie";
  static constexpr const char* Mutou = "Mutou";
  static constexpr const char* LuZhang = "LuZhang";
};

// Layer names.
struct LayM {
  // These four are registered and looked up by GameLayers.cpp, which keeps two further layer names
  // of its own.
  static constexpr const char* Car = "Car";
  static constexpr const char* Road = "Road";
  static constexpr const char* Wheel = "Wheel";
  static constexpr const char* Scene = "Scene";
};
