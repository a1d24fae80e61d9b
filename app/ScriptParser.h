#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The automation script's text: one command a line, read into commands before anything runs.
// Pure: no file system, no engine, no process state, so any bytes can be fed to it.
//
//   frames N                 advance N frames (0..10,000,000)
//   seconds S                advance S seconds of game time at the fixed frame step (0..86,400)
//   tap PATH                 pointer down, a frame, pointer up, a frame, at the widget's centre
//   press PATH / release PATH
//   drag PATH DX DY          press at the centre, move by (DX, DY) pixels over 5 frames, release
//                            (each -100,000..100,000)
//   tilt X                   sideways device tilt, -1..1
//   key NAME down|up
//   android OBJECT METHOD "MESSAGE"   an inbound message from the Android side
//   expect text PATH "TEXT"           the widget's text (raw or without tags) is TEXT
//   expect contains PATH "TEXT"       the widget's text without tags contains TEXT
//   expect number PATH OP N           the widget's text without tags, read as a number, OP N
//                                     (OP: = < <= > >=; N -1e12..1e12)
//   expect active PATH true|false     the object is active in the hierarchy
//   expect exists PATH true|false     the object is there, active or not
//   expect scene NAME | expect pref KEY VALUE
//   expect distance PATH PATH OP N    the world distance between the two objects, in metres
//   expect state PATH TYPE.KEY OP VALUE
//                                     a value of the object's component TYPE as `dump` shows it,
//                                     OP VALUE: = with a number, true|false or "TEXT"; < <= > >=
//                                     with a number
//   until <expectation> within S      an expect form without "expect": advance a frame at a time
//                                     until it holds, at most S seconds (0..86,400)
//   dump PATH                the object subtree with its components' public state
//   clock S                  the race under way: its clock reads S seconds (0..86,400)
//   turn PATH DEG            the object turns by DEG degrees about the world's vertical axis
//                            (-360..360), as if lifted and put down; a rigid body on it follows
//
// PATH is an object path from a scene root ("Canvas/CarsView/btnBack") or a unique object name.
// '#' starts a comment. Texts are in double quotes, with \" and \\ as escapes.

enum class ScriptOp {
  Frames,
  Seconds,
  Tap,
  Press,
  Release,
  Drag,
  Tilt,
  Key,
  Android,
  ExpectText,
  ExpectContains,
  ExpectNumber,
  ExpectActive,
  ExpectExists,
  ExpectScene,
  ExpectPref,
  ExpectState,
  ExpectDistance,
  Dump,
  Clock,
  Turn,
};

// Bounds of one command, so that no single line runs for days or flings a pointer off any screen.
inline constexpr int64_t kScriptMaxFrames = 10'000'000;
inline constexpr double kScriptMaxSeconds = 86'400;
inline constexpr double kScriptMaxDrag = 100'000;
inline constexpr double kScriptMaxCompared = 1e12;  // `expect number` compares with at most this
// The file reader refuses a larger script before reading it.
inline constexpr size_t kScriptMaxBytes = 4u << 20;

struct ScriptCommand {
  ScriptOp op = ScriptOp::Frames;
  int line = 0;
  std::string text;               // the line as written
  std::vector<std::string> args;  // the words; args[0] is the command word
  std::vector<double> numbers;    // the numeric words in order, already range-checked
  // `until`: the expect form in args (args[0] is "until", then the form's words, then "within" S),
  // and S here; negative for every other command.
  double within = -1;
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line N: what is wrong: the line" for the first malformed line; empty if none
  int errorLine = 0;  // that line's number
};

// Reads a whole script: every command, or none and the first malformed line.
ScriptParse parseScript(std::string_view source);
