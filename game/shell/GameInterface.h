#pragma once
#include <memory>

// What the platform bridge asks of the game when the Android side confirms a reward. The
// application root installs the implementation at start-up.
class GameInterface {
 public:
  static inline std::shared_ptr<GameInterface> gameInterface;

  virtual ~GameInterface() = default;
  virtual void AddCoins(int /*coins*/) {}

  static void SetInterface(std::shared_ptr<GameInterface> instance) { gameInterface = std::move(instance); }
};
