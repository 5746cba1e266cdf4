#pragma once
#include "dialogcmdprogresspoll.h"

// The logger's clean-up of orphaned inodes in its file system (process 0).
class DialogOrphanedInodes : public DialogCmdProgressPoll {
    Q_OBJECT
public:
    static constexpr uint32_t ProcessNumber = 0;

    DialogOrphanedInodes(QWidget* parent, Logger_Data_Handler_Class* data_handler, uint32_t timeout_ms,
                         int poll_interval_ms, const QString& title, const QString& status_text);

protected:
    QString getStartCmd() override;
};
