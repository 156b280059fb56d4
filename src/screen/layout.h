// The screen's fixed layout: field table, presets, frames, help panels.
#pragma once

namespace rcv {

struct ProgramState;

// The numbers of the screen's fields, by which every operation addresses them.
inline constexpr int kFrequencyField = 1;
inline constexpr int kModeField = 2;
inline constexpr int kLowerLimitField = 3;
inline constexpr int kUpperLimitField = 4;
inline constexpr int kIncrementField = 5;
inline constexpr int kChannelField = 6;
inline constexpr int kDescriptionField = 7;
inline constexpr int kSquelchField = 8;
inline constexpr int kComPortField = 10;
inline constexpr int kBaudRateField = 11;
inline constexpr int kDatabaseField = 12;
inline constexpr int kEditorField = 13;
inline constexpr int kLptField = 14;

// The row between the work area and the help panel where questions and
// notices appear.
inline constexpr int kQuestionRow = 17;

void LoadFieldTable(ProgramState& s);
void LoadIncrementPresets(ProgramState& s);
void DrawDoubleBox(ProgramState& s, int top, int left, int height, int width);
void DrawSingleBox(ProgramState& s, int top, int left, int height, int width);
void DrawDoubleDivider(ProgramState& s, int top, int left, int width, int line);
// The outer frame, its two dividers and the banner, over what is there.
void DrawMainFrame(ProgramState& s);
void DrawMainScreen(ProgramState& s);
void ShowMainHelp(ProgramState& s);
void ShowScanHelp(ProgramState& s);

}  // namespace rcv
