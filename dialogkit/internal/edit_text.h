// Text of edit controls: the program sees CR LF line breaks, the widget holds plain "\n".
#pragma once

#include <QString>
#include <string>

namespace dk {

// "\r\n", a lone "\r" and a lone "\n" all become one "\n".
QString FromProgramText(const std::string& text);
// Every "\n" becomes "\r\n".
std::string ToProgramText(const QString& widgetText);

// Positions: the program counts characters (code points) of the CR LF text, a "\r\n" counting two;
// the widget counts UTF-16 units of its "\n" text. A program position inside a "\r\n" maps to the
// line break itself.
int ProgramToWidgetPos(const QString& widgetText, int programPos);
int WidgetToProgramPos(const QString& widgetText, int widgetPos);

}  // namespace dk
