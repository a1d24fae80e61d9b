/*
 * Turns script text into checked commands, or into one error that names the line. parseScript cuts
 * the source into lines, tokenize cuts a line into words, and checkForm matches the words against
 * the kCommands table, which holds the words, operands and ranges of the commands and also
 * supplies the usage texts. `until` has no row: checkUntil takes off its `within S` tail and
 * checks the rest as an `expect`. The numbers gathered on the way go into the command in operand
 * order, which is how the script runner reads them.
 */
#include "app/ScriptParser.h"

#include <iterator>

#include "app/InputText.h"

namespace {

// A Word is taken as it stands, Whole and Number are parsed against min and max, and a Choice must
// be one of the alternatives spelled out in the operand's name.
enum class ArgKind { Word, Whole, Number, Choice };

struct ArgSpec {
  const char* name;  // as the usage writes it: "N", "PATH", "\"TEXT\"", "down|up"
  ArgKind kind = ArgKind::Word;
  const char* what = "";  // for numbers: "a whole number of frames", "a number of pixels"
  // Inclusive bounds handed to the number parser; for a Whole they are cast to int64_t first.
  double min = 0, max = 0;
};

// One row per command form; `sub` is the second word of the forms that have one (expect ...).
struct CommandSpec {
  ScriptOp op;
  const char* word;
  // Null for commands of a single word. It decides whether operands start at the second or the
  // third word.
  const char* sub;
  std::vector<ArgSpec> args;
};

constexpr ArgSpec kPath{"PATH"};

// Rows with the same word must stay together, or the list of commands in the unknown-command error
// names that word twice. A new op also needs a case in ScriptRun::command, and an expectation
// needs one in ScriptRun::check.
const CommandSpec kCommands[] = {
    {ScriptOp::Frames,
     "frames",
     nullptr,
     {{"N", ArgKind::Whole, "a whole number of frames", 0, static_cast<double>(kScriptMaxFrames)}}},
    {ScriptOp::Seconds,
     "seconds",
     nullptr,
     {{"S", ArgKind::Number, "a number of seconds", 0, kScriptMaxSeconds}}},
    {ScriptOp::Tap, "tap", nullptr, {kPath}},
    {ScriptOp::Press, "press", nullptr, {kPath}},
    {ScriptOp::Release, "release", nullptr, {kPath}},
    {ScriptOp::Drag,
     "drag",
     nullptr,
     {kPath,
      {"DX", ArgKind::Number, "a number of pixels", -kScriptMaxDrag, kScriptMaxDrag},
      {"DY", ArgKind::Number, "a number of pixels", -kScriptMaxDrag, kScriptMaxDrag}}},
    {ScriptOp::Tilt, "tilt", nullptr, {{"X", ArgKind::Number, "a number", -1, 1}}},
    {ScriptOp::Key, "key", nullptr, {{"NAME"}, {"down|up", ArgKind::Choice}}},
    {ScriptOp::Android, "android", nullptr, {{"OBJECT"}, {"METHOD"}, {"\"MESSAGE\""}}},
    {ScriptOp::ExpectText, "expect", "text", {kPath, {"\"TEXT\""}}},
    {ScriptOp::ExpectActive, "expect", "active", {kPath, {"true|false", ArgKind::Choice}}},
    {ScriptOp::ExpectScene, "expect", "scene", {{"NAME"}}},
    {ScriptOp::ExpectPref, "expect", "pref", {{"KEY"}, {"VALUE"}}},
    {ScriptOp::ExpectContains, "expect", "contains", {kPath, {"\"TEXT\""}}},
    {ScriptOp::ExpectNumber,
     "expect",
     "number",
     {kPath,
      {"=|<|<=|>|>=", ArgKind::Choice},
      {"N", ArgKind::Number, "a number", -kScriptMaxCompared, kScriptMaxCompared}}},
    {ScriptOp::ExpectExists, "expect", "exists", {kPath, {"true|false", ArgKind::Choice}}},
    {ScriptOp::ExpectState,
     "expect",
     "state",
     {kPath, {"TYPE.KEY"}, {"=|<|<=|>|>=", ArgKind::Choice}, {"VALUE"}}},
    {ScriptOp::ExpectDistance,
     "expect",
     "distance",
     {kPath,
      kPath,
      {"=|<|<=|>|>=", ArgKind::Choice},
      {"N", ArgKind::Number, "a number of metres", 0, kScriptMaxCompared}}},
    {ScriptOp::Dump, "dump", nullptr, {kPath}},
    {ScriptOp::Clock,
     "clock",
     nullptr,
     {{"S", ArgKind::Number, "a number of seconds", 0, kScriptMaxSeconds}}},
    {ScriptOp::Turn, "turn", nullptr, {kPath, {"DEG", ArgKind::Number, "a number of degrees", -360, 360}}},
};

// `shown` is the command word as the line wrote it ("until" for an expect form after until).
std::string formName(const CommandSpec& c, std::string_view shown) {
  return c.sub ? std::string(shown) + " " + c.sub : std::string(shown);
}

std::string usageOf(const CommandSpec& c, std::string_view shown) {
  // For drag this gives "drag takes PATH DX DY".
  std::string u = formName(c, shown) + " takes";
  for (const ArgSpec& a : c.args) u += std::string(" ") + a.name;
  return u;
}

// `a|b|c` holds `word`.
bool isChoice(std::string_view choices, std::string_view word) {
  while (true) {
    size_t bar = choices.find('|');
    // Compares whole alternatives, so `<` does not pass for `<=`. On the last one `bar` is npos
    // and substr takes all that is left: for `up` in `down|up`, the first pass drops `down|` and
    // the second matches.
    if (choices.substr(0, bar) == word) return true;
    if (bar == std::string_view::npos) return false;
    choices.remove_prefix(bar + 1);
  }
}

// No newline here, because parseScript has already split the source on it.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// Splits a line into words, with double quotes around a word that holds spaces. Returns false for
// an unclosed quote; a blank or comment line gives true and no words.
bool tokenize(std::string_view line, std::vector<std::string>& out, std::string& error) {
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && isSpace(line[i])) ++i;
    // A # starts a comment just where a word would begin: `a#b` is one word, and a # within quotes
    // is kept.
    if (i >= n || line[i] == '#') break;
    std::string tok;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        // A backslash works inside quotes alone: \n is a newline, and before another character it
        // gives that character, such as a quote or a backslash. As the last character of the line
        // it is kept, and the quote is then unclosed.
        if (c == '\\' && i < n) {
          char e = line[i++];
          tok += e == 'n' ? '\n' : e;
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          tok += c;
        }
      }
      if (!closed) {
        error = "unclosed quote";
        return false;
      }
    } else {
      size_t start = i;
      while (i < n && !isSpace(line[i])) ++i;
      tok.assign(line.substr(start, i - start));
    }
    // An empty pair of quotes arrives here as an empty word, which lets a script expect an empty
    // text.
    out.push_back(std::move(tok));
  }
  return true;
}

std::string quoted(std::string_view word) { return "'" + echoText(word, 40) + "'"; }

// expect state PATH TYPE.KEY OP VALUE: a type and a key around one dot; after < <= > >= a number.
// A VALUE that reads as a number is kept in `numbers` (an = may compare it with a number).
std::string checkStateWords(ScriptCommand& cmd, const CommandSpec& spec, size_t first,
                            std::string_view shown) {
  const std::string& key = cmd.args[first + 1];
  const size_t dot = key.find('.');
  // Refuses `.key`, `Type` and `Type.`; further dots are allowed and belong to the key.
  if (dot == 0 || dot == std::string::npos || dot + 1 == key.size())
    return usageOf(spec, shown) + "; " + quoted(key) +
           " is not TYPE.KEY (a component type, a dot, a key of its state)";
  const std::string& op = cmd.args[first + 2];
  const std::string& value = cmd.args[first + 3];
  double v = 0;
  NumberFault fault = parseDecimal(value, -kScriptMaxCompared, kScriptMaxCompared, v);
  if (fault == NumberFault::None) {
    cmd.numbers.push_back(v);
  } else if (op != "=") {
    return usageOf(spec, shown) + "; VALUE after " + op + " is a number " +
           rangeText(-kScriptMaxCompared, kScriptMaxCompared) + ", not " + quoted(value) + faultNote(fault);
  }
  return "";
}

// Checks the words a[0, count) against the rows of the command `word` (a[0] is not read: an
// expect form after `until` is checked as `expect`, and shown as `shown`) and collects the numbers.
// Returns what is wrong.
std::string checkForm(ScriptCommand& cmd, std::string_view word, size_t count, std::string_view shown) {
  const auto& a = cmd.args;
  const CommandSpec* spec = nullptr;
  bool known = false;
  for (const CommandSpec& c : kCommands) {
    // `known` stays true when the word fits but its second word does not, which separates an
    // unknown command from a wrong form.
    if (word != c.word) continue;
    known = true;
    if (!c.sub || (count > 1 && a[1] == c.sub)) {
      spec = &c;
      break;
    }
  }
  if (!known) {
    std::string words;
    // Compares with the row before, so the many `expect` rows add their word once.
    for (size_t k = 0; k < std::size(kCommands); ++k)
      if (k == 0 || std::string_view(kCommands[k].word) != kCommands[k - 1].word)
        words += (words.empty() ? "" : ", ") + std::string(kCommands[k].word);
    return "unknown command " + quoted(a[0]) + " (the commands: " + words + ", until)";
  }
  if (!spec) {
    std::string forms;
    for (const CommandSpec& c : kCommands)
      if (word == c.word) forms += (forms.empty() ? "" : "|") + std::string(c.sub);
    return std::string(shown) + " takes " + forms + (count > 1 ? ", not " + quoted(a[1]) : "");
  }
  const size_t first = spec->sub ? 2 : 1;
  // For an until, `count` leaves out the two words of `within S`, so the operand count is the same
  // as for the expect form.
  if (count != first + spec->args.size()) return usageOf(*spec, shown);
  cmd.op = spec->op;
  size_t i = first;
  for (const ArgSpec& arg : spec->args) {
    const std::string& w = a[i++];
    NumberFault fault = NumberFault::None;
    if (arg.kind == ArgKind::Whole) {
      int64_t v = 0;
      fault = parseWhole(w, static_cast<int64_t>(arg.min), static_cast<int64_t>(arg.max), v);
      cmd.numbers.push_back(static_cast<double>(v));
    } else if (arg.kind == ArgKind::Number) {
      double v = 0;
      fault = parseDecimal(w, arg.min, arg.max, v);
      // Added even when the parse failed; the fault returns an error below and the whole script is
      // dropped.
      cmd.numbers.push_back(v);
    } else if (arg.kind == ArgKind::Choice && !isChoice(arg.name, w)) {
      return usageOf(*spec, shown) + "; " + quoted(w) + " is not " + arg.name;
    }
    if (fault != NumberFault::None) {
      std::string range = arg.kind == ArgKind::Whole
                              ? rangeText(static_cast<int64_t>(arg.min), static_cast<int64_t>(arg.max))
                              : rangeText(arg.min, arg.max);
      return usageOf(*spec, shown) + "; " + arg.name + " is " + arg.what + " " + range + ", not " +
             quoted(w) + faultNote(fault);
    }
  }
  // Comes after the loop, which has checked the operator and the word count that checkStateWords
  // relies on.
  if (spec->op == ScriptOp::ExpectState) return checkStateWords(cmd, *spec, first, shown);
  return "";
}

// until <an expect form without "expect"> within S
std::string checkUntil(ScriptCommand& cmd) {
  const auto& a = cmd.args;
  const std::string usage = "until takes an expectation and within S, such as: until scene NAME within S";
  // The size test keeps a[a.size() - 2] off the first word. `until within 5` passes it, and
  // checkForm then answers with the list of forms.
  if (a.size() < 3 || a[a.size() - 2] != "within") return usage;
  double seconds = 0;
  if (NumberFault fault = parseDecimal(a.back(), 0, kScriptMaxSeconds, seconds); fault != NumberFault::None)
    return "until takes within S; S is a number of seconds " + rangeText(0.0, kScriptMaxSeconds) + ", not " +
           quoted(a.back()) + faultNote(fault);
  // `until` stands where `expect` would, so the operands have the same positions in both forms.
  if (std::string err = checkForm(cmd, "expect", a.size() - 2, "until"); !err.empty()) return err;
  // Marks the command as an until for ScriptRun::command; 0 is a valid wait.
  cmd.within = seconds;
  return "";
}

// Needs at least one word, which parseScript checks before the call.
std::string checkCommand(ScriptCommand& cmd) {
  if (cmd.args[0] == "until") return checkUntil(cmd);
  return checkForm(cmd, cmd.args[0], cmd.args.size(), cmd.args[0]);
}

}  // namespace

// Stops at the first bad line. Lines are counted from 1, blank and comment lines included, so the
// numbers agree with a text editor's.
ScriptParse parseScript(std::string_view source) {
  ScriptParse out;
  int n = 0;
  size_t at = 0;
  while (at < source.size()) {
    size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(at, end - at);
    // May step past the end of the source, which ends the loop; a final newline therefore adds no
    // empty line.
    at = end + 1;
    ++n;
    // Takes off the carriage return of a CRLF file, so it does not turn up in the stored text or
    // in an error.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ScriptCommand cmd;
    cmd.line = n;
    std::string err;
    // A tokenize failure has filled `err` already; an empty line skips the check and leaves `err`
    // empty.
    if (tokenize(line, cmd.args, err) && !cmd.args.empty()) err = checkCommand(cmd);
    if (!err.empty()) {
      out.error = "line " + std::to_string(n) + ": " + err + ": " + echoText(line);
      out.errorLine = n;
      out.commands.clear();  // a script runs whole or not at all
      return out;
    }
    if (cmd.args.empty()) continue;
    cmd.text.assign(line);
    out.commands.push_back(std::move(cmd));
  }
  return out;
}
