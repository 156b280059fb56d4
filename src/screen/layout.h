// The screen's fixed layout: field table, presets, frames, help panels.
#pragma once

namespace rcv {

struct ProgramState;

void LoadFieldTable(ProgramState& s);
void LoadIncrementPresets(ProgramState& s);
void DrawDoubleBox(ProgramState& s, int top, int left, int height, int width);
void DrawSingleBox(ProgramState& s, int top, int left, int height, int width);
void DrawDoubleDivider(ProgramState& s, int top, int left, int width, int line);
void DrawMainScreen(ProgramState& s);
void ShowMainHelp(ProgramState& s);
void ShowScanHelp(ProgramState& s);

}  // namespace rcv
