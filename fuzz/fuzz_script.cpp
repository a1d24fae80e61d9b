// The automation script: any text handed to `tarvix --script` is parsed into commands or refused
// with the line named; a script of a few frames that parses then runs against the headless game in
// the UiProbe scene, as `tarvix --headless --scene UiProbe --script FILE` would run it.
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/Script.h"
#include "app/ScriptParser.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/HeadlessGame.h"

namespace fuzz {

namespace {

// Scripts that would step more frames than this are parsed only, so every input stays quick.
constexpr double kMaxFrames = 120;

double framesOf(const ScriptCommand& c) {
  if (c.within >= 0) return c.within / HeadlessGame::kTimeStep;  // an `until` may wait that long
  switch (c.op) {
    case ScriptOp::Frames: return c.numbers.at(0);
    case ScriptOp::Seconds: return c.numbers.at(0) / HeadlessGame::kTimeStep;
    case ScriptOp::Tap: return 2;
    case ScriptOp::Press:
    case ScriptOp::Release: return 1;
    case ScriptOp::Drag: return 7;
    default: return 0;
  }
}

// What the parser promises of every command it hands out: its numbers in range, each one 0 or a
// normal float (so no conversion downstream can fail), and as many as the command takes.
void checkCommand(const ScriptCommand& c) {
  check(!c.args.empty(), "a command has its command word");
  for (double n : c.numbers)
    check(std::isfinite(n) && (n == 0 || (std::fabs(n) >= FLT_MIN && std::fabs(n) <= FLT_MAX)),
          "a script number is 0 or a normal float", c.text);
  auto within = [&](size_t count, double lo, double hi) {
    check(c.numbers.size() == count, "a command has as many numbers as it takes", c.text);
    for (double n : c.numbers) check(n >= lo && n <= hi, "a script number is within its command's range", c.text);
  };
  switch (c.op) {
    case ScriptOp::Frames:
      within(1, 0, static_cast<double>(kScriptMaxFrames));
      check(c.numbers[0] == std::floor(c.numbers[0]), "frames are whole", c.text);
      break;
    case ScriptOp::Seconds: within(1, 0, kScriptMaxSeconds); break;
    case ScriptOp::Drag: within(2, -kScriptMaxDrag, kScriptMaxDrag); break;
    case ScriptOp::Tilt: within(1, -1, 1); break;
    case ScriptOp::ExpectNumber: within(1, -kScriptMaxCompared, kScriptMaxCompared); break;
    default: within(0, 0, 0); break;
  }
  check(c.within == -1 || (c.within >= 0 && c.within <= kScriptMaxSeconds), "an until waits within its bound",
        c.text);
}

}  // namespace

int scriptInput(const uint8_t* data, size_t size) {
  silenceLog();
  const ScriptParse parse = parseScript(asText(data, size));
  if (!parse.error.empty()) {
    check(parse.errorLine >= 1 && parse.error.rfind("line " + std::to_string(parse.errorLine) + ": ", 0) == 0,
          "a malformed script names its line", parse.error);
    return 0;
  }
  double frames = 0;
  int lastLine = 0;
  for (const ScriptCommand& c : parse.commands) {
    checkCommand(c);
    check(c.line > lastLine, "commands keep their line order");
    lastLine = c.line;
    frames += framesOf(c);
  }
  if (frames > kMaxFrames) return 0;

  HeadlessGame& game = HeadlessGame::get();
  game.start("UiProbe");
  const int status = runScript(parse.commands, HeadlessGame::kTimeStep, game.events());
  game.frame();  // hands out what the script queued last
  check(status == 0 || status == 1 || status == 2, "a run ends with 0, 1 or 2");
  return 0;
}

}  // namespace fuzz

TARVIX_FUZZ_ENTRY(fuzz::scriptInput)
