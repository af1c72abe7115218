#pragma once

#include "platform/ui/idleclose.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

namespace wg::ui {
class TIniOut;
}

namespace wg {

class MissingAirport;

// "Import Quote": the quotes of the outside quoting program's file by title, the airports of
// the one selected; OK matches them against the airport list, offering the missing ones.
class TdlgGetQuote : public QDialog, public IdleClosable {
    Q_OBJECT
public:
    TdlgGetQuote(MissingAirport& airports, QWidget* parent = nullptr);
    ~TdlgGetQuote() override;

    // The airports of the route taken, after OK.
    QStringList route() const { return m_route; }
    QListWidget* quotes() const { return m_quotes; }
    QListWidget* airports() const { return m_airports; }
    // Reads another quote file (the "..." button).
    void chooseFile();

    void accept() override;
    // The file name is kept for the next import, whichever way the dialog ends.
    void done(int result) override;
    void CloseForIdle() override;

private:
    void readFile(const QString& path);
    // Each airport of the quote as the list holds it, a missing one added when the user wants.
    void matchAirports();
    void showQuote();

    MissingAirport& m_missing;
    ui::TIniOut* m_settings;
    QLineEdit* m_file;
    QListWidget* m_quotes;
    QListWidget* m_airports;
    QStringList m_route;
};

} // namespace wg
