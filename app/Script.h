#pragma once
#include <string>
#include <vector>

#include "app/EventLog.h"
#include "app/ScriptParser.h"

// Reads a script file whole for parseScript: refuses a folder, an unreadable file and one larger
// than kScriptMaxBytes (checked before reading). False with the reason in `error`.
bool readScriptFile(const std::string& path, std::string& text, std::string& error);

// Runs the commands; returns the exit status: 0 all held, 1 an expectation failed, 2 a command could
// not be carried out (its line is named, as an "error" event and on standard error). When the game
// asks to quit, the run ends after that command with the game's status; the rest is not played.
// Nothing thrown while a command runs leaves here: it ends the run with status 2.
int runScript(const std::vector<ScriptCommand>& commands, float timeStep, EventLog& events);

namespace tx {
class SceneObject;
}
// Finds an object by path from a scene root, or by unique name; error says why not. `matches`, when
// given, counts the objects the path names (more than 1: a name that is not unique).
tx::SceneObject* findScriptObject(const std::string& path, std::string& error, int* matches = nullptr);
