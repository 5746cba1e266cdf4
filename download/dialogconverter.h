#pragma once
// DialogConverter: converts raw log files into one or more output formats, one converter widget per file and
// format, shown one at a time through the file selector. It polls the widgets every 100 ms from a single-shot
// timer (ticks never overlap) and, when all have ended, tells whether any failed. It deletes itself when closed.
//
// The MDF4 output path chosen here is the first name a conversion tries: the file takes it, or the next free
// numbered name, only once it is complete (another conversion may write into the same folder meanwhile).
// Before MDF4 conversions choose their temporary folders, what killed conversions left in the output folder
// is removed (conversion_tmp_folders.h).
#include "conversionglobal.h"

#include <QDialog>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

namespace Ui {
class DialogConverter_UI;
}
class WidgetConverterBase;

class DialogConverter : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPollMs = 100;

    DialogConverter(QWidget* parent, const QStringList& files, const QString& outputFolder, bool sequential,
                    ConversionGlobal::OutputFormatFlags formats);
    ~DialogConverter() override;

    // The converter widgets in the order of creation (owned by the dialog).
    const std::vector<WidgetConverterBase*>& widgets() const { return converterWidgets; }
    // Whether polling has ended (the verdict was given).
    bool isPollingDone() const { return pollingDone; }

private slots:
    void onPollTimerTriggered();
    void on_comboBoxFiles_currentIndexChanged(int index);
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_DialogConverter_UI_rejected();

private:
    QString nextMdf4OutputPath(const QString& baseName);
    QString nextMdf4TmpFolder();
    void updateTopLabel();
    void finishPolling();

    std::unique_ptr<Ui::DialogConverter_UI> form;
    std::vector<WidgetConverterBase*> converterWidgets;
    QTimer pollTimer;
    QStringList files;
    QString outputFolder;
    bool sequential;
    unsigned currentIndex = 0;
    int nameCounter = 1;
    int folderCounter = 1;
    QSet<QString> usedOutputPaths;
    QSet<QString> usedTmpFolders;
    bool pollingDone = false;
};
