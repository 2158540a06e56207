// The main window's hall of fame: the side panel, the dialog and the entries.
#include "tilmorra_form.h"

#include <QAction>

#include "hall_panel.h"
#include "high_score_dialog.h"
#include "tilmorra_form_internal.h"

namespace tilmorra {

void TTilmorra::EnableHallClick() { enableHall_->setChecked(!enableHall_->isChecked()); }

void TTilmorra::ShowHallPanel()
{
    // On a narrow screen nothing changes, not even the check mark.
    if (screenWidth_ < 800)
        return;
    showHall_->setChecked(!showHall_->isChecked());
    hofBox_->setVisible(showHall_->isChecked());
    if (showHall_->isChecked()) {
        HallPanelDirty = true;
        // Painted now: without a game running no redraw may come to do it.
        ShowPanelHOF();
    }
    // The new size is set first, because CentreWindow reads the window's width.
    FitWindow();
    CentreWindow();
}

// Builds the picture only while the panel is switched on. PaiBuffer is offered as art only with a
// theme in use; otherwise the pointer is null and HofPic is what remains.
void TTilmorra::ShowPanelHOF()
{
    if (screenWidth_ < 800 || !showHall_->isChecked())
        return;
    const QImage art = HallPanelBackground(useTheme_->isChecked() ? &drawing_.PaiBuffer : nullptr, HofPic);
    // The qualified name picks the free function; without it the member would be meant. Assigning
    // to SaveHof keeps hofBox_'s reference valid.
    SaveHof = tilmorra::ShowPanelHOF(art, game_.HallPanelShowsNames(), game_.HallPanelItems());
    hofBox_->update();
}

void TTilmorra::ShowScores(bool afterEntry)
{
    const int layout = ScoresDialogLayout(game_.BoardNumber, afterEntry);
    // Layout 0 means there is nothing to show.
    if (layout == 0)
        return;
    THighScore dialog(game_.Hall, this);
    dialog.Prepare(layout, afterEntry ? q(RankReachedText(game_.LastRank, s(CurrentPlayerName))) : QString());
    dialog.Run();
}

bool TTilmorra::EnableHallChecked() { return enableHall_->isChecked(); }
int TTilmorra::HallRank10Time(int boardNumber) { return game_.Hall.Rank10Time(boardNumber); }

int TTilmorra::AddHall(int boardNumber, int totalSeconds, int malus)
{
    // The entry is made under the player name set at this moment.
    return game_.Hall.AddHall(boardNumber, totalSeconds, malus, s(CurrentPlayerName));
}

void TTilmorra::RedrawHallPanel() { ShowPanelHOF(); }

void TTilmorra::ShowRankReached() { ShowScores(true); }

} // namespace tilmorra
