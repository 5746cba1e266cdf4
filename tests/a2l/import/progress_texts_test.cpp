/*
 * Checks the texts of the progress window of the A2L import. The slots are called directly and
 * also by name through the meta-object system, which works only if they are declared invokable.
 * The window lives in the calling thread, so a call by name has finished when the next line reads
 * the text.
 */
#include "a2l_progress_texts.h"
#include "loada2lasync.h"

#include <gtest/gtest.h>

TEST(LoadA2lAsyncProgress, MeasurementNamesAreCutAfterSixtyFourCharacters)
{
    LoadA2lAsync window;
    EXPECT_EQ(window.objectName(), "DialogYAP");
    EXPECT_EQ(window.status_text(), "Status Text...");
    const QString name64(64, QLatin1Char('a'));
    window.onMeasurementReadoutStatus(12000, 300, name64);
    EXPECT_EQ(window.status_text(), "Reading Measurements 12000/300\n" + name64);

    // 61 + 4 characters make 65, one too many: the name is cut to 61 and "..." fills it up to 64.
    const QString name65 = QString(61, QLatin1Char('b')) + "cdef";
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onMeasurementReadoutStatus", Q_ARG(qulonglong, 5),
                                          Q_ARG(qulonglong, 4), Q_ARG(QString, name65)));
    const QString shown = QString(61, QLatin1Char('b')) + "...";
    EXPECT_EQ(shown.size(), 64);
    EXPECT_EQ(window.status_text(), "Reading Measurements 5/4\n" + shown);
    EXPECT_EQ(a2lMeasurementReadoutText(0, 0, QString()), "Reading Measurements 0/0\n");
}

TEST(LoadA2lAsyncProgress, StatusAndErrorTexts)
{
    LoadA2lAsync window;
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onSomeStatusText", Q_ARG(QString, "Sorting DAQs")));
    EXPECT_EQ(window.status_text(), "Sorting DAQs");
    window.onErrWarnStatus("err", "warn");
    EXPECT_EQ(window.error_text(), "err");
    EXPECT_EQ(window.warning_text(), "warn");
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onErrWarnStatus", Q_ARG(QString, ""), Q_ARG(QString, "")));
    EXPECT_TRUE(window.error_text().isEmpty());
    EXPECT_TRUE(window.warning_text().isEmpty());
    EXPECT_EQ(window.status_text(), "Sorting DAQs");
    // Shown first, so that the hidden state afterwards comes from onLoadFinished.
    window.show();
    window.onLoadFinished(true);
    EXPECT_FALSE(window.isVisible());
}
