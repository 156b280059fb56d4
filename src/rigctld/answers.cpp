#include "rigctld/answers.h"

namespace rcv {
namespace {

std::string Report(int code) { return "RPRT " + std::to_string(code) + "\n"; }

// "get_freq:" or "set_mode: FM 0", the first line of an extended answer.
std::string Echo(const Command& command) {
  std::string echo = std::string(command.info->name) + ":";
  for (const std::string& argument : command.arguments) echo += " " + argument;
  return echo + command.separator;
}

}  // namespace

std::string Answer(const Command& command, int code, const std::vector<AnswerValue>& values) {
  // Its name unknown, a command can only be turned down.
  if (!command.info) return Report(code == kRigOk ? kRigNotAvailable : code);
  const char separator = command.extended ? command.separator : '\n';

  // \chk_vfo answers its value alone, named when extended.
  if (command.action == Action::kChkVfo && code == kRigOk) {
    std::string text;
    for (const AnswerValue& v : values) {
      text += (command.extended ? v.key + ": " : "") + v.value + separator;
    }
    return separator == '\n' ? text : text + "\n";
  }

  std::string text = command.extended ? Echo(command) : "";
  if (code != kRigOk) return text + Report(code);
  for (const AnswerValue& v : values) {
    if (v.key.empty()) {
      text += v.value;
    } else {
      text += (command.extended ? v.key + ": " : "") + v.value + separator;
    }
  }
  if (command.extended || !command.info->answers_values) text += Report(kRigOk);
  return text;
}

}  // namespace rcv
