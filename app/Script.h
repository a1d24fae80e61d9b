#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/EventLog.h"

// The automation script: one command a line, driving a headless run as a player would.
//
//   frames N                 advance N frames
//   seconds S                advance S seconds of game time at the fixed frame step
//   tap PATH                 pointer down, a frame, pointer up, a frame, at the widget's centre
//   press PATH / release PATH
//   drag PATH DX DY          press at the centre, move by (DX, DY) pixels over 5 frames, release
//   tilt X                   sideways device tilt, -1..1
//   key NAME down|up
//   android OBJECT METHOD "MESSAGE"   an inbound message from the Android side
//   expect text PATH "TEXT" | expect active PATH true|false | expect scene NAME | expect pref KEY VALUE
//   dump PATH                the object subtree with its components' public state
//
// PATH is an object path from a scene root ("Canvas/CarsView/btnBack") or a unique object name.
// '#' starts a comment. Texts are in double quotes, with \" and \\ as escapes.
struct ScriptCommand {
  int line = 0;
  std::string text;               // the line as written
  std::vector<std::string> args;  // args[0] is the command word
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line N: ..." for the first malformed line
};

ScriptParse parseScript(const std::string& source);

// Runs the commands; returns the exit status: 0 all held, 1 an expectation failed, 2 a command could
// not be carried out (its line is named).
int runScript(const std::vector<ScriptCommand>& commands, float timeStep, EventLog& events);

namespace tx {
class SceneObject;
}
// Finds an object by path from a scene root, or by unique name; error says why not.
tx::SceneObject* findScriptObject(const std::string& path, std::string& error);
