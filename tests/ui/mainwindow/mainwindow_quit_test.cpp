// Closing the main window while conversions run: the window asks first, as it does for unsaved changes; No keeps
// it and the conversions going, Yes stops them and quits. The conversions are BLF ones through the stand-in of
// the external converter, which runs until it is stopped.
#include "mainwindow_support.h"

#include "dialogconverter.h"
#include "widgetconverterbase.h"
#include "widgetconverterrld2xxx.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

using namespace mwtest;

namespace {

// The stand-in converts nothing and waits to be stopped, for the life of the object.
class HangingConverter {
public:
    HangingConverter()
    {
        WidgetConverterRld2XXX::setConverterFolder(QStringLiteral(VKD_CONVERTER_STANDIN_DIR));
        qputenv("VKD_RLD2XXX_MODE", "hang");
    }
    ~HangingConverter()
    {
        WidgetConverterRld2XXX::setConverterFolder(QString());
        qunsetenv("VKD_RLD2XXX_MODE");
    }
};

int unfinished(DialogConverter* converter)
{
    int n = 0;
    for (WidgetConverterBase* w : converter->widgets())
        n += !w->isFinished();
    return n;
}

} // namespace

TEST(Quitting, WhileConversionsRunAsksFirst)
{
    HangingConverter hanging;
    Window w;
    w.window->show();
    const QString folder = vkdtest::outputPath(QStringLiteral("conversions"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList raws;
    for (int i = 0; i < 8; ++i) {
        const QString path = folder + QStringLiteral("/LOG_%1.rld").arg(i);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        raws << path;
    }
    w.files.lists << raws;
    w.files.answers << folder;
    QAction* toBlf = nullptr;
    for (QAction* a : w.child<QToolButton>(QStringLiteral("toolButton_conversion"))->menu()->actions())
        if (a->text() == QStringLiteral("to BLF"))
            toBlf = a;
    ASSERT_NE(toBlf, nullptr);
    toBlf->trigger();
    auto* converter = w.window->findChild<DialogConverter*>();
    ASSERT_NE(converter, nullptr);
    ASSERT_TRUE(vkdtest::wait_until([&] {
        for (WidgetConverterBase* c : converter->widgets())
            c->poll();
        return unfinished(converter) == 8;
    }));

    // No: the window stays, and so do the conversions.
    w.prompts.answers << QMessageBox::No;
    EXPECT_FALSE(w.window->close());
    ASSERT_EQ(w.prompts.seen.size(), 1);
    EXPECT_EQ(w.prompts.seen[0].kind, PromptRequest::Question);
    EXPECT_EQ(w.prompts.seen[0].text, QStringLiteral("8 conversions are still running: stop them and quit?"));
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(unfinished(converter), 8);

    // Yes: they are stopped, and the window closes.
    w.prompts.answers << QMessageBox::Yes;
    EXPECT_TRUE(w.window->close());
    EXPECT_EQ(w.prompts.seen.size(), 2);
    EXPECT_EQ(unfinished(converter), 0);
    for (WidgetConverterBase* c : converter->widgets())
        EXPECT_NE(c->result(), WidgetConverterBase::Done);
}
