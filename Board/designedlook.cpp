// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board/designedlook.h"

#include "platform/forms/designfonts.h"
#include "platform/forms/pictures.h"
#include "ui_orvalis.h"

#include <utility>

using namespace Qt::StringLiterals;

void applyDesignedLook(Ui::Orvalis& ui, QWidget* window)
{
    const std::pair<QToolButton*, const char*> pictures[] = {
        {ui.SpeedButton2, "export"},   {ui.SpeedButton3, "clear"}, {ui.SpeedButton1, "link"},
        {ui.SpeedButton4, "extended"}, {ui.SpeedButton8, "help"},  {ui.SpeedButton7, "exit"}};
    for (const auto& [button, name] : pictures)
        button->setIcon(Pictures::icon(u":/toolbar/%1.xpm"_s.arg(QLatin1StringView(name))));
    applyDesignFonts(window);
}
