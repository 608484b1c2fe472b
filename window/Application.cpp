// Application title, fonts, and the standard error box.
#include "Application.h"

#include <QFont>
#include <QSet>
#include <QTimer>
#include <exception>

#include "Alerts.h"
#include "ProgramCursors.h"
#include "ScopeExit.h"

namespace {

constexpr int kWindowFontPixels = 11;  // 8 points at 96 dpi

// The texts of the error boxes that are open or waiting to open. A box is
// modal, so the keys the user typed ahead (or a key repeat) go on being
// handled while it is open; each that fails the same way would open another
// box on top, each to be dismissed on its own. One box of a text at a time.
QSet<QString>& ErrorBoxesPending() {
  static QSet<QString> pending;
  return pending;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ReportUncaughtError(QString::fromUtf8(error.what()));
    return true;
  }
}

void ConfigureApplication(QApplication& application) {
  QApplication::setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
  // Liberation Sans has the metrics of the Windows sans faces the layout
  // was measured with; without this Qt picks DejaVu Sans.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(kWindowFontPixels);
  application.setFont(font);
  RegisterProgramCursors();
}

void ShowErrorBox(const QString& message) {
  // An empty caption shows the application title.
  Alerts().ShowMessage(nullptr, message, QString(), AlertIcon::Critical);
}

void ReportUncaughtError(const QString& message) {
  if (ErrorBoxesPending().contains(message)) return;
  ErrorBoxesPending().insert(message);
  QTimer::singleShot(0, qApp, [message] {
    // Whether the box opens or fails to, the next error of its text opens
    // one again.
    const ScopeExit dismissed([&message] { ErrorBoxesPending().remove(message); });
    ShowErrorBox(message);
  });
}
