/*
 * Looks up display texts for actions and input codes in constant tables built at compile time.
 * Each public function shifts its code to a table position and passes it to Row, which answers an
 * empty view for a position outside the table, so callers may pass any number. The views point at
 * string literals and stay valid for the whole run. Position is the only link between a text and
 * its code, so the order of the tables must follow the code groups that InputMap uses.
 */
#include "input/InputNames.h"

#include <array>
#include <utility>

namespace inputSystem {
namespace {

// The 64-bit index lets callers subtract an offset from any 32-bit code without overflow. The sign
// is tested before the cast to size_t, which would turn a negative index into a huge one.
template <size_t N>
std::string_view Row(const std::array<std::string_view, N>& table, int64_t index) {
  return index >= 0 && static_cast<size_t>(index) < N ? table[index] : std::string_view();
}

// Indexed by action slot. The six empty entries keep the length at the 24 slots; those slots can
// be bound but show no name.
constexpr std::array<std::string_view, 24> kActionNames = {
    "Up",        "Down",        "Left",        "Right",        "Low Beat",   "Mid Beat",
    "High Beat", "Pause",       "Use Spell",   "Cursor Up",    "Cursor Down", "Cursor Left",
    "Cursor Right", "Left Click", "Right Click", "Cursor Forward", "Cursor Back", "Camera Toggle",
    "", "", "", "", "", "",
};

constexpr std::array<std::string_view, 10> kMouseNames = {
    "LEFT BUTTON", "RIGHT BUTTON", "MIDDLE BUTTON", "FANCY BUTTON", "MOVE UP",
    "MOVE DOWN",   "MOVE LEFT",    "MOVE RIGHT",    "WHEEL UP",     "WHEEL DOWN",
};

// Entry 0 belongs to pad code 14: two triggers, then up, down, left and right for each stick, the
// order in which PadStick decodes them.
constexpr std::array<std::string_view, 10> kPadAnalogNames = {
    "LEFT TRIGGER", "RIGHT TRIGGER", "L STICK UP",   "L STICK DOWN",  "L STICK LEFT",
    "L STICK RIGHT", "R STICK UP",   "R STICK DOWN", "R STICK LEFT",  "R STICK RIGHT",
};

// Entry 0 belongs to joystick code 32. Each axis has two entries, negative side first, so code 35
// is entry 3, the positive side of axis 1. The last four name the first hat.
constexpr std::array<std::string_view, 20> kJoystickAxisNames = {
    "ANALOG LEFT",   "ANALOG RIGHT",     "ANALOG UP",     "ANALOG DOWN",      "ANALOG TOWARDS",
    "ANALOG AWAY",   "ROTATE LEFT",      "ROTATE RIGHT",  "ROTATE UP",        "ROTATE DOWN",
    "ROTATE TOWARDS", "ROTATE AWAY",     "SLIDER 1 BACK", "SLIDER 1 FORWARD", "SLIDER 2 BACK",
    "SLIDER 2 FORWARD", "HAT UP",        "HAT RIGHT",     "HAT DOWN",         "HAT LEFT",
};

// Pairs of key code and legend, so the gaps between codes need no entries. Some legends end in a
// space, which is part of the text shown. Legends aren't unique ("STOP" stands for three codes),
// so a key can't be found back from its text.
constexpr std::pair<int, std::string_view> kKeyLegends[] = {
    {1, "ESCAPE"},     {2, "1 "},        {3, "2 "},         {4, "3 "},        {5, "4 "},
    {6, "5 "},         {7, "6 "},        {8, "7 "},         {9, "8 "},        {10, "9 "},
    {11, "0 "},        {12, "- "},       {13, "= "},        {14, "BACKSPACE "}, {15, "TAB "},
    {16, "Q "},        {17, "W "},       {18, "E "},        {19, "R "},       {20, "T "},
    {21, "Y "},        {22, "U "},       {23, "I "},        {24, "O "},       {25, "P "},
    {26, "[ "},        {27, "] "},       {28, "ENTER "},    {29, "L CTRL "},  {30, "A "},
    {31, "S "},        {32, "D "},       {33, "F "},        {34, "G "},       {35, "H "},
    {36, "J "},        {37, "K "},       {38, "L "},        {39, "; "},       {40, "' "},
    {41, "' "},        {42, "L SHIFT"},  {43, "\\ "},       {44, "Z "},       {45, "X "},
    {46, "C "},        {47, "V "},       {48, "B "},        {49, "N "},       {50, "M "},
    {51, ", "},        {52, ". "},       {53, "/ "},        {54, "R SHIFT"},  {55, "NUM *"},
    {56, "L ALT"},     {57, "SPACE"},    {58, "CAPSLOCK"},  {59, "F1 "},      {60, "F2 "},
    {61, "F3 "},       {62, "F4 "},      {63, "F5 "},       {64, "F6 "},      {65, "F7 "},
    {66, "F8 "},       {67, "F9 "},      {68, "F10 "},      {69, "NUMLOCK"},  {70, "SCROLLOCK"},
    {71, "NUM 7"},     {72, "NUM 8"},    {73, "NUM 9"},     {74, "NUM -"},    {75, "NUM 4"},
    {76, "NUM 5"},     {77, "NUM 6"},    {78, "NUM +"},     {79, "NUM 1"},    {80, "NUM 2"},
    {81, "NUM 3"},     {82, "NUM 0"},    {83, "NUM ."},     {87, "F11 "},     {88, "F12 "},
    {100, "F13 "},     {101, "F14 "},    {102, "F15 "},     {141, "NUM ="},   {144, "PREV"},
    {146, ": "},       {147, "_ "},      {149, "STOP"},     {153, "NEXT"},    {156, "NUM ENTER"},
    {157, "R CTRL"},   {160, "MUTE"},    {161, "CALC"},     {162, "PLAY"},    {164, "STOP"},
    {174, "VOLUME -"}, {176, "VOLUME +"}, {178, "WEB HOME"}, {179, "NUM ,"},  {181, "NUM /"},
    {184, "R ALT"},    {197, "PAUSE"},   {199, "HOME"},     {200, "UP"},      {201, "PAGE UP"},
    {203, "LEFT"},     {205, "RIGHT"},   {207, "END"},      {208, "DOWN"},    {209, "PAGE DOWN"},
    {210, "INSERT"},   {211, "DELETE"},  {219, "L WIN"},    {220, "R WIN"},   {221, "APPPOWER"},
    {222, "SLEEP"},    {226, "WAKE"},    {228, "SEARCH"},   {229, "FAVS"},    {230, "REFRESH"},
    {231, "STOP"},     {232, "FORWARD"}, {233, "BACK"},     {234, "COMPUTER"}, {235, "MAIL"},
    {236, "MEDIA"},
};

// Runs at compile time, where a code outside 0 to 255 in the legend list would stop the build
// instead of writing past the array.
constexpr std::array<std::string_view, 256> BuildKeyNames() {
  std::array<std::string_view, 256> names{};
  // Every code starts as unknown and the later steps overwrite it; code 84, for example, has no
  // legend and keeps this text.
  for (auto& name : names) name = "???";
  names[0] = "NULL";
  for (int code = 89; code <= 99; ++code) names[code] = "NULL";
  for (int code = 103; code <= 111; ++code) names[code] = "NULL";
  names[255] = "";
  // Comes last so that a legend wins over the fillers above, should its code lie in one of their
  // ranges.
  for (const auto& [code, legend] : kKeyLegends) names[code] = legend;
  return names;
}

constexpr std::array<std::string_view, 256> kKeyNames = BuildKeyNames();

}  // namespace

std::string_view ActionName(int32_t action) { return Row(kActionNames, action); }
std::string_view KeyName(int32_t code) { return Row(kKeyNames, code); }
std::string_view MouseInputName(int32_t code) { return Row(kMouseNames, code); }
// Widened before the subtraction, so even the lowest 32-bit code just becomes a negative index.
// Code 15 gives entry 1, "RIGHT TRIGGER".
std::string_view PadAnalogName(int32_t code) { return Row(kPadAnalogNames, int64_t{code} - 14); }
// Code 48 gives entry 16, "HAT UP"; 52 gives 20, one past the end, and so an empty text.
std::string_view JoystickAxisName(int32_t code) { return Row(kJoystickAxisNames, int64_t{code} - 32); }

}  // namespace inputSystem
