/*
 * Draws the desk's 80-by-25 screen and loads the tables it is built from. LoadFieldTable fills
 * s.Fields from a built-in list; DrawField and the editors rely on that entry's row, column, label
 * and prompt. LoadIncrementPresets fills the tuning-step presets. The box, frame and help-panel
 * routines write code-page-437 glyphs through WriteAt. DrawMainScreen puts them together: it
 * clears the screen, then draws the frame, the help, the field frames and the values, in that
 * order.
 */
#include "screen/layout.h"

#include <string>

#include "core/program_state.h"
#include "library/text_utils.h"
#include "screen/field_editing.h"
#include "screen/refresh.h"

namespace rcv {
namespace {

// Code-page-437 glyphs; the platform shows them as their Unicode twins.
constexpr char kDoubleTopLeft = '\xC9';      // 201
constexpr char kDoubleTopRight = '\xBB';     // 187
constexpr char kDoubleBottomLeft = '\xC8';   // 200
constexpr char kDoubleBottomRight = '\xBC';  // 188
constexpr char kDoubleHorizontal = '\xCD';   // 205
constexpr char kDoubleVertical = '\xBA';     // 186
constexpr char kDoubleTeeLeft = '\xCC';      // 204
constexpr char kDoubleTeeRight = '\xB9';     // 185
constexpr char kSingleTopLeft = '\xDA';      // 218
constexpr char kSingleTopRight = '\xBF';     // 191
constexpr char kSingleBottomLeft = '\xC0';   // 192
constexpr char kSingleBottomRight = '\xD9';  // 217
constexpr char kSingleHorizontal = '\xC4';   // 196
constexpr char kSingleVertical = '\xB3';     // 179
constexpr char kArrowUp[] = "\x18";          // 24
constexpr char kArrowDown[] = "\x19";        // 25
constexpr char kArrowRight[] = "\x1A";       // 26
constexpr char kArrowLeft[] = "\x1B";        // 27

// Loading stops at the first entry whose number reaches this value.
constexpr int kFieldListEnd = 999;

// Row and column are the top-left corner of the field's single-line frame. The label is written
// one row above the frame and the value one row and one column inside it. Text after the first "~"
// is never shown.
struct FieldItem {
  int number;
  const char* label;
  int row;
  int column;
  const char* prompt;
};

// The built-in field list, in the order it is loaded; the number 999 ends it.
// Blanks before a label's "~" widen its frame.
constexpr FieldItem kFieldList[] = {
    {1, " FREQUENCY  ~", 5, 8, "Enter frequency to switch to (25.0000 to 1999.0000 MHz)~"},
    {2, "MODE~", 5, 24, "~"},
    {5, "INCREMENT~", 5, 32, "Enter tuning step increment (.1 to 9999.9 kHz)~"},
    {6, "CHANNEL~", 9, 8, "Enter memory channel (01 to 99)~"},
    {8, "SQUELCH~", 5, 44, "~"},
    {7, "CHANNEL DESCRIPTION                                               ~", 13, 8, "~"},
    {3, "LOWERLIMIT  ~", 5, 65,
     "Enter lower limit of scan frequency range (25.0000 to 1999.0000 MHz)~"},
    {4, "UPPERLIMIT  ~", 9, 65,
     "Enter upper limit of scan frequency range (25.0000 to 1999.0000 MHz)~"},
    {10, "COMPORT~", 5, 10, "Enter COM port to which radio is connected (1 or 2)~"},
    {11, "BAUDRATE~", 5, 40, "Enter baud rate of radio connection (300,1200 or 9600)~"},
    {12, "DATABASE FILE NAME                  ~", 9, 10,
     "Enter the path/file name of your database~"},
    {13, "EDITOR NAME                         ~", 13, 10,
     "Enter the path/file name of your text editor to be used for database editing~"},
    {14, "LPT~", 5, 60, "Enter printer port number for use with squelch-detect cable~"},
    {kFieldListEnd, "", 0, 0, ""},
};

// The built-in tuning-step presets (kHz), ascending; "X" ends the list.
constexpr const char* kPresetList[] = {"0000.1", "0001.0", "0005.0", "0010.0", "0012.5", "0025.0",
                                       "0100.0", "0600.0", "1000.0", "5000.0", "X"};

// At most this many presets are stored.
constexpr int kMaxPresets = 20;

// A horizontal line: first glyph, width - 2 fill glyphs, last glyph.
std::string Line(char first, char fill, char last, int width) {
  // A line always has at least its two end glyphs. Width 80 gives 1 + 78 + 1 characters; any width
  // of 2 or less gives just the two ends.
  std::string line(1, first);
  if (width > 2) line.append(static_cast<std::size_t>(width - 2), fill);
  line += last;
  return line;
}

void DrawBox(ProgramState& s, int top, int left, int height, int width, const char (&glyphs)[6]) {
  // glyphs: top-left, horizontal, top-right, vertical, bottom-left, bottom-right
  WriteAt(s, top, left, Line(glyphs[0], glyphs[1], glyphs[2], width));
  // Only the side glyphs of the middle rows are written, so whatever lies inside the box is left
  // alone. Height 3 gives one middle row; a height of 2 or less gives none.
  for (int r = top + 1; r <= top + height - 2; ++r) {
    WriteAt(s, r, left, std::string(1, glyphs[3]));
    WriteAt(s, r, left + width - 1, std::string(1, glyphs[3]));
  }
  // The bottom line lies on row top + height - 1; for the main frame that is 1 + 25 - 1 = 25.
  WriteAt(s, top + height - 1, left, Line(glyphs[4], glyphs[1], glyphs[5], width));
}

// Writes six help lines from row 19, column 2, each padded to `width` so
// that one panel blanks out the other.
void ShowHelpPanel(ProgramState& s, const std::string (&lines)[6], int width) {
  // The panel fills rows 19 to 24, below the divider on row 18.
  for (int i = 0; i < 6; ++i) WriteAt(s, 19 + i, 2, PadRight(lines[i], width));
}

}  // namespace

void LoadFieldTable(ProgramState& s) {
  for (const FieldItem* item = kFieldList; item->number < kFieldListEnd; ++item) {
    // A number outside s.Fields is skipped, so the list cannot write past the table.
    if (item->number < 1 || item->number >= static_cast<int>(s.Fields.size())) continue;
    ScreenField& field = s.Fields[static_cast<std::size_t>(item->number)];
    // Padding goes after the "~", so the text shown is unchanged.
    field.Label = PadRight(item->label, 80);
    field.Row = item->row;
    field.Column = item->column;
    field.Prompt = PadRight(item->prompt, 80);
  }
}

void LoadIncrementPresets(ProgramState& s) {
  s.PresetCount = 0;
  // Presets are stored from index 1 up; index 0 is left as it was. PresetCount ends at the number
  // stored, here 10.
  for (const char* const* item = kPresetList; std::string(*item) != "X"; ++item) {
    // The check comes before the increment, so index kMaxPresets is the highest ever written.
    if (s.PresetCount == kMaxPresets) break;
    ++s.PresetCount;
    s.IncrementPresets[static_cast<std::size_t>(s.PresetCount)] = *item;
  }
}

void DrawDoubleBox(ProgramState& s, int top, int left, int height, int width) {
  static constexpr char kGlyphs[6] = {kDoubleTopLeft,  kDoubleHorizontal, kDoubleTopRight,
                                      kDoubleVertical, kDoubleBottomLeft, kDoubleBottomRight};
  DrawBox(s, top, left, height, width, kGlyphs);
}

void DrawSingleBox(ProgramState& s, int top, int left, int height, int width) {
  static constexpr char kGlyphs[6] = {kSingleTopLeft,  kSingleHorizontal, kSingleTopRight,
                                      kSingleVertical, kSingleBottomLeft, kSingleBottomRight};
  DrawBox(s, top, left, height, width, kGlyphs);
}

void DrawDoubleDivider(ProgramState& s, int top, int left, int width, int line) {
  WriteAt(s, top + line - 1, left, Line(kDoubleTeeLeft, kDoubleHorizontal, kDoubleTeeRight, width));
}

void DrawMainFrame(ProgramState& s) {
  // The dividers on rows 3 and 18 set the title row 2 apart from the work area and the help rows
  // 19 to 24.
  DrawDoubleBox(s, 1, 1, 25, 80);
  DrawDoubleDivider(s, 1, 1, 80, 3);
  DrawDoubleDivider(s, 1, 1, 80, 18);
  ShowBanner(s);
}

void DrawMainScreen(ProgramState& s) {
  s.io.ClearScreen();
  DrawMainFrame(s);
  ShowMainHelp(s);
  // Each field's frame is drawn before the Refresh calls below write values inside it. Field 8
  // gets its frame here but no value.
  for (int n : {1, 2, 6, 5, 7, 3, 4, 8}) DrawField(s, n);
  RefreshFrequency(s);
  RefreshMode(s);
  RefreshLowerLimit(s);
  RefreshUpperLimit(s);
  RefreshIncrement(s);
  RefreshChannel(s);
}

void ShowMainHelp(ProgramState& s) {
  const std::string lines[6] = {
      "    FREQUENCY      INCREMENT      MODES     CHANNEL    DATA    OTHER",
      std::string("   <") + kArrowUp + ">FreqUp       <" + kArrowRight +
          ">IncrUp      <1>AM     <PgUp>     <G>et   <S>can",
      std::string("   <") + kArrowDown + ">FreqDown     <" + kArrowLeft +
          ">IncrDown    <2>FM     <PgDn>     <E>dit  Setu<p>",
      "   <F>reqSet       <I>ncrSet      <3>FMn    <R>ead             <]>SeekUp",
      "                                  <4>SSB    <W>rite            <[>SeekDown",
      "                                            <C>lear",
  };
  // 78 columns from column 2 reach column 79, the whole inside of the frame. This covers anything
  // the scan panel left.
  ShowHelpPanel(s, lines, 78);
}

void ShowScanHelp(ProgramState& s) {
  const std::string lines[6] = {
      "   SETTINGS        SCANTYPE              SPEED        CONTROL",
      std::string("   <U>pperlimit    <") + kArrowUp + ">FreqUp             <F>aster     <Esc>Exit",
      std::string("   <L>owerlimit    <") + kArrowDown +
          ">FreqDown           <S>lower     <SPACE>Start/Stop",
      "   <I>ncrement     <PgUp>ChannelUp",
      std::string("   <") + kArrowRight + ">IncrUp       <PgDn>ChannelDown",
      std::string("   <") + kArrowLeft + ">IncrDown",
  };
  // 76 columns from column 2 end at column 77.
  ShowHelpPanel(s, lines, 76);
}

}  // namespace rcv
