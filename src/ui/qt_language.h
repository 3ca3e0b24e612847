#pragma once

class QCoreApplication;

namespace lanthorn::ui {

/// Qt's own words and formats in the language of the window around them: the translations of
/// Qt's dialogs and controls (the base catalogue and Qt Quick's, which holds the file panel's),
/// and Qt's own writing of dates and sizes (the file panel's columns) in Chinese, in the
/// user's region where Qt knows Chinese for it. The program's own texts and figures are
/// Chinese already and formatted apart from Qt. Installed once, on the application.
void speakQtInChinese(QCoreApplication* app);

} // namespace lanthorn::ui
