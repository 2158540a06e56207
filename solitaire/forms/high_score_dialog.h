// THighScore: the modal "High Scores" dialog listing one layout's ten rows of the hall of fame.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "hall_of_fame.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace tilmorra {

class THighScore : public QDialog {
    Q_OBJECT
public:
    // The dialog reads the rows of hall (and fills empty ones in memory, as its list always did).
    explicit THighScore(HallOfFameTable& hall, QWidget* parent = nullptr);

    QTreeWidget* Scores = nullptr;  // columns "Rk", "Name", "Time", "Malus"
    QComboBox* ComboBox1 = nullptr; // the layouts, index = layout number - 1
    QLabel* Label1 = nullptr;       // the rank reached, after an entry
    QPushButton* BitBtn1 = nullptr; // "Done"

    // Opens on a layout 1..5. An empty rankText shows the layout selector; otherwise the selector
    // is hidden and the label shows rankText.
    void Prepare(int layout, const QString& rankText = {});
    void GenerateList(int layout);
    void ComboBox1Change();

    // Shows the dialog modally (or hands it to the test hook); returns the dialog's result.
    int Run();

private:
    HallOfFameTable& hall_;
};

// Tests see every dialog Run would show and close it at once. An empty hook restores exec.
using HighScoreHook = std::function<void(THighScore& dialog)>;
void setHighScoreHook(HighScoreHook hook);

} // namespace tilmorra
