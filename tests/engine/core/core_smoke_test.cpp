/*
 * Checks that the engine builds, links and resets without crashing.
 */
#include <gtest/gtest.h>
#include "engine/core/Engine.h"
TEST(Smoke, Builds) { tx::Engine::reset(); SUCCEED(); }
