/*
 * Builds one converter widget per file and format bit, starts them all together or one at a time,
 * and follows them to a common verdict. The constructor picks the output names, starts the first
 * work and arms the timer; each tick polls and re-arms it until nothing is left to wait for, and
 * then finishPolling() swaps Cancel for OK. The widget list, the container's children and the file
 * selector are filled in the same order, so one index serves all three. Leaving the dialog goes
 * through reject(), whose signal leads to the deferred deletion.
 */
#include "dialogconverter.h"

#include "conversion_tmp_folders.h"
#include "ui_dialogconverter.h"
#include "widgetconvertermdf4.h"
#include "widgetconverterrld2xxx.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QVBoxLayout>

DialogConverter::DialogConverter(QWidget* parent, const QStringList& files, const QString& outputFolder,
                                 bool sequential, ConversionGlobal::OutputFormatFlags formats)
    : QDialog(parent), form(std::make_unique<Ui::DialogConverter_UI>()), files(files), outputFolder(outputFolder),
      sequential(sequential)
{
    form->setupUi(this);
    form->pushButtonOk->setEnabled(false);
    auto* layout = new QVBoxLayout(form->widget_converter);
    layout->setContentsMargins(0, 0, 0, 0);
    // What conversions that were killed left in the folder goes before new ones choose their folders.
    if (formats & ConversionGlobal::MDF4)
        conversion_tmp_folders::removeAbandoned(outputFolder);

    for (const QString& file : files) {
        // The name up to its first dot: "run.5.rld" gives "run". Different files can therefore
        // share a base name.
        const QString baseName = QFileInfo(file).fileName().section(QLatin1Char('.'), 0, 0);
        // Each set bit makes a widget of its own, lowest bit first: a file with two formats chosen
        // takes two neighbouring entries in the selector.
        for (int bit = 0; bit < 32; ++bit) {
            const quint32 value = quint32(1) << bit;
            if (!(quint32(formats) & value))
                continue;
            WidgetConverterBase* widget = nullptr;
            switch (value) {
            case ConversionGlobal::MDF4: {
                const QString output = nextMdf4OutputPath(baseName);
                const QString tmp = nextMdf4TmpFolder();
                widget = new WidgetConverterMdf4(this, file, output, tmp, ConversionGlobal::MDF4);
                break;
            }
            case ConversionGlobal::BLF:
            case ConversionGlobal::ASC:
            case ConversionGlobal::ASC_ZIP: {
                const auto format = ConversionGlobal::OutputFormat(value);
                const QString ext = format == ConversionGlobal::BLF   ? QStringLiteral(".blf")
                                    : format == ConversionGlobal::ASC ? QStringLiteral(".asc")
                                                                      : QStringLiteral(".asc.zip");
                widget = new WidgetConverterRld2XXX(this, file, outputFolder + QLatin1Char('/') + baseName + ext,
                                                    outputFolder + QStringLiteral("/tmp"), format);
                break;
            }
            default:
                qWarning() << "DialogConverter initialized badly!";
                // This continues the bit loop, not just the switch, so the null widget never
                // reaches the code below.
                continue;
            }
            // Tested before the push: the first widget alone stays visible, matching selector
            // index 0.
            if (!converterWidgets.empty())
                widget->hide();
            converterWidgets.push_back(widget);
            layout->addWidget(widget);
            form->comboBoxFiles->addItem(baseName);
        }
    }

    QString title = QStringLiteral(" Converting to ");
    if (formats & ConversionGlobal::ASC)
        title += QStringLiteral(".asc ");
    if (formats & ConversionGlobal::BLF)
        title += QStringLiteral(".blf ");
    if (formats & ConversionGlobal::MDF4)
        title += QStringLiteral(".mf4 ");
    if (formats & ConversionGlobal::ASC_ZIP)
        title += QStringLiteral(".asc.zip ");
    setWindowTitle(title);

    if (!converterWidgets.empty()) {
        form->comboBoxFiles->setCurrentIndex(0);
        // In sequential mode the later widgets wait until onPollTimerTriggered() starts them.
        if (sequential) {
            converterWidgets.front()->start();
        } else {
            for (WidgetConverterBase* w : converterWidgets)
                w->start();
        }
        updateTopLabel();
    }

    pollTimer.setSingleShot(true);
    pollTimer.setInterval(kPollMs);
    connect(&pollTimer, &QTimer::timeout, this, &DialogConverter::onPollTimerTriggered);
    // Armed even with no widgets: the first tick then runs straight into finishPolling(), which
    // enables OK.
    pollTimer.start();
}

DialogConverter::~DialogConverter()
{
    // A widget may show a message box while it goes: no tick may reach the widgets meanwhile.
    pollTimer.stop();
    pollTimer.disconnect(this);
    // Frees the form object, not the controls it points to. From here on the null `form` makes the
    // selector's slot return early.
    form.reset();
    // Deleting a widget also takes it off its Qt parent, so the base class destructor doesn't
    // delete it a second time.
    for (WidgetConverterBase* w : converterWidgets)
        delete w;
    converterWidgets.clear();
}

// Tries the plain name first, then numbered ones. The counter is shared by all base names and
// never restarts: if a.mf4 and b.mf4 both exist, the results are a_1.mf4 and then b_2.mf4,
// provided those are free.
QString DialogConverter::nextMdf4OutputPath(const QString& baseName)
{
    QString candidate = QStringLiteral("%1/%2.mf4").arg(outputFolder, baseName);
    // The disk alone is not enough: a path handed to an earlier widget of this dialog may not
    // exist as a file yet.
    while (QFileInfo::exists(candidate) || usedOutputPaths.contains(candidate)) {
        candidate = QStringLiteral("%1/%2.mf4").arg(outputFolder, baseName + QStringLiteral("_%1").arg(nameCounter));
        ++nameCounter;
    }
    usedOutputPaths.insert(candidate);
    return candidate;
}

QString DialogConverter::nextMdf4TmpFolder()
{
    QString candidate = QStringLiteral("%1/tmp_%2").arg(outputFolder).arg(folderCounter);
    while (QFileInfo::exists(candidate) || usedTmpFolders.contains(candidate)) {
        ++folderCounter;
        candidate = QStringLiteral("%1/tmp_%2").arg(outputFolder).arg(folderCounter);
    }
    // Moves past the folder just chosen. With tmp_1 on disk, the first call returns tmp_2 and
    // leaves the counter at 3.
    ++folderCounter;
    usedTmpFolders.insert(candidate);
    return candidate;
}

void DialogConverter::updateTopLabel()
{
    const int count = int(converterWidgets.size());
    if (sequential)
        form->labelTop->setText(QStringLiteral("...converting file %1 of %2...").arg(currentIndex + 1).arg(count));
    else
        form->labelTop->setText(QStringLiteral("...converting %1 files...").arg(count));
}

// One tick. The single-shot timer is started again only after the polling is done, and not at all
// on the ways that end in finishPolling().
void DialogConverter::onPollTimerTriggered()
{
    if (!sequential) {
        bool allFinished = true;
        // No early exit at the first unfinished widget: every one needs its poll() in each tick.
        for (WidgetConverterBase* w : converterWidgets) {
            w->poll();
            if (!w->isFinished())
                allFinished = false;
        }
        if (!allFinished) {
            pollTimer.start();
            return;
        }
        finishPolling();
        return;
    }
    // Without this check the index below would reach into an empty list.
    if (converterWidgets.empty()) {
        finishPolling();
        return;
    }
    WidgetConverterBase* current = converterWidgets[currentIndex];
    current->poll();
    if (!current->isFinished()) {
        pollTimer.start();
        return;
    }
    // Only the end of the current conversion counts here, not its result: a failed one doesn't
    // hold up those behind it. With three widgets, indexes 0 and 1 move on and index 2 falls
    // through to the end.
    if (currentIndex + 1 < converterWidgets.size()) {
        ++currentIndex;
        converterWidgets[currentIndex]->start();
        updateTopLabel();
        pollTimer.start();
        return;
    }
    finishPolling();
}

void DialogConverter::finishPolling()
{
    pollingDone = true;
    form->pushButtonOk->setEnabled(true);
    form->pushButtonCancel->setEnabled(false);
    bool failed = false;
    // Any result other than Done counts as a failure. An empty list leaves `failed` false.
    for (WidgetConverterBase* w : converterWidgets)
        failed = failed || w->result() != WidgetConverterBase::Done;
    // The verdict goes into this window rather than into a box over it: its OK is the one confirmation the end
    // of a download or conversion asks for.
    QLabel* top = form->labelTop;
    top->setText(QStringLiteral("...conversion of %1 file(s) finished...\n").arg(int(converterWidgets.size()))
                 + (failed
                        ? QStringLiteral("Errors where detected during conversion, please check status-tab for details")
                        : QStringLiteral("All conversion(s) finished, no errors were detected.")));
    if (failed) {
        QPalette palette = top->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        top->setPalette(palette);
    }
    form->pushButtonOk->setDefault(true);
    form->pushButtonOk->setFocus();
    QApplication::alert(this);
}

// Qt reports -1 when the selector has no current entry, hence the lower bound.
void DialogConverter::on_comboBoxFiles_currentIndexChanged(int index)
{
    if (!form || index < 0 || index >= int(converterWidgets.size()))
        return;
    // The layout made the converter widgets direct children of the container, in the order they
    // were added. A recursive search would also return their inner controls and shift the indexes.
    const QList<QWidget*> children =
        form->widget_converter->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < children.size(); ++i)
        children[i]->setVisible(i == index);
}

void DialogConverter::on_pushButtonOk_clicked()
{
    // OK leaves by the same way as Cancel, so the dialog's result code doesn't tell success from
    // failure.
    reject();
}

void DialogConverter::on_pushButtonCancel_clicked()
{
    // Running conversions are aborted before the dialog goes; finished ones are left alone.
    for (WidgetConverterBase* w : converterWidgets) {
        if (!w->isFinished())
            w->abort();
    }
    reject();
}

void DialogConverter::on_DialogConverter_UI_rejected()
{
    close();
    // Deferred, because the dialog is still emitting its own signal here; a direct delete would
    // destroy it under the running call.
    deleteLater();
}
