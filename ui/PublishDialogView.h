#pragma once

#include "publish/PublishView.h"

class QDialog;

namespace velmora {

// The publishing view of a dialog: network work off the user-interface thread under a wait
// cursor, the dialog's progress bar `progressBarId` moved between transfers, and message boxes
// owned by the dialog. With `cancelButtonId`, that button and Escape ask the running work to
// stop, and the bar shows what is on its way.
PublishView dialogPublishView(QDialog& dialog, int progressBarId, int cancelButtonId = 0);

} // namespace velmora
