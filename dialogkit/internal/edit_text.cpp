/*
 * Translates edit text between the program's CR LF form and the widget's "\n" form, and caret
 * positions with it. Both position functions walk the widget text, weighing a line break as two
 * program characters and a surrogate pair as one.
 */
#include "dialogkit/internal/edit_text.h"

namespace dk {

QString FromProgramText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return QString::fromStdString(out);
}

std::string ToProgramText(const QString& widgetText) {
  std::string in = widgetText.toStdString();
  std::string out;
  out.reserve(in.size() + 16);
  for (char ch : in) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

int ProgramToWidgetPos(const QString& widgetText, int programPos) {
  int program = 0;
  int i = 0;
  while (i < widgetText.size()) {
    int weight = widgetText[i] == QLatin1Char('\n') ? 2 : 1;
    // In "a\nb" program positions 1 and 2 both give widget position 1, and 3 gives 2. A position
    // past the end runs out of the loop and gives the text's size.
    if (program + weight > programPos) return i;
    program += weight;
    i += widgetText[i].isHighSurrogate() && i + 1 < widgetText.size() ? 2 : 1;
  }
  return static_cast<int>(widgetText.size());
}

int WidgetToProgramPos(const QString& widgetText, int widgetPos) {
  int program = 0;
  int i = 0;
  while (i < widgetText.size() && i < widgetPos) {
    program += widgetText[i] == QLatin1Char('\n') ? 2 : 1;
    i += widgetText[i].isHighSurrogate() && i + 1 < widgetText.size() ? 2 : 1;
  }
  return program;
}

}  // namespace dk
