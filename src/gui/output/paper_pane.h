// The paper beside the page: the printed form of what is on screen, converted in the
// background and drawn, following the answers as they change. Only the newest state is
// converted when answers change faster than the paper can follow; typing never waits for it.
#pragma once

#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <string>

class QComboBox;
class QLabel;
class QPdfDocument;
class QPdfView;

namespace tlw::gui {

class PdfTask;

class PaperPane : public QWidget {
    Q_OBJECT
public:
    explicit PaperPane(QWidget* parent = nullptr);
    ~PaperPane() override;

    // The print document to draw next, the page of it to show (from 0) and the text of the
    // focused field to scroll to (empty: the page's top). A state still waiting is replaced.
    void Follow(const std::string& rtf, int page, const QString& focusText);
    // Nothing to draw: the reason, in place of the paper.
    void ShowMessage(const QString& text);
    // The forms to choose from where the page prints on no sheet of its own (empty hides the
    // choice), and the chosen one's page number.
    void SetFormChoices(const std::vector<std::pair<QString, int>>& forms, int chosen);

    bool Busy() const;            // a conversion is running or waiting
    int Drawn() const { return drawn_; }  // conversions drawn so far
    int Started() const { return started_; }  // conversions started so far
    QString DrawnPdf() const { return drawnPdf_; }
    // The page the view shows now (from 0).
    int ShownPage() const;

    QPdfView* view = nullptr;
    QPdfDocument* document = nullptr;
    QComboBox* cmbForm = nullptr;
    QLabel* lblStatus = nullptr;

signals:
    void drawn();                  // a new state is drawn
    void formChosen(int page);     // the user chose another form to watch

private:
    void StartNext();
    void Done();
    void ScrollTo(int page, const QString& text);

    QTemporaryDir scratch_;
    QPointer<PdfTask> task_;
    bool havePending_ = false;
    std::string pendingRtf_;
    int pendingPage_ = 0;
    QString pendingFocus_;
    int runningPage_ = 0;
    QString runningFocus_;
    QString runningPdf_;
    QString drawnPdf_;
    int serial_ = 0;
    int drawn_ = 0;
    int started_ = 0;
};

} // namespace tlw::gui
