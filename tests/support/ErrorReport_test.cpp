/*
 * Tests the error report window and its helper functions. Each test shows a report, acts on the
 * window once it is modal, and then checks what the fake launcher recorded, which message boxes
 * were raised, or what the window held. The fixture's report helper registers the act before
 * calling ShowUp, and ShowUp returns only once the window has closed, so the act runs inside the
 * window's own modal loop. ReportWindows chains such callbacks across reports that queue behind an
 * open one. decodeQuery and blanksTrimmed rebuild the expected values so a sent address can be
 * compared key by key.
 */
#include "support/frmErrorReport.h"
#include "support/modErrorReport.h"

#include "FakeUrlLauncher.h"
#include "ModalWindow.h"
#include "TestSupport.h"
#include "platform/AppInfo.h"
#include "platform/Shell.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using testing_support::WhenModal;

namespace {

// The report's detail text and comments separate lines with CR LF, so expected strings are built
// with this rather than a bare newline.
const QString CRLF = QStringLiteral("\r\n");

// A fake launcher records every address it is asked to open, so no browser is ever started.
class ErrorReportTest : public ::testing::Test {
protected:
    // Tests read the addresses it recorded through Opened, and between cases they clear that
    // record by removing its LogFile.
    testing_support::FakeUrlLauncher launcher;

    // The mouse pointer test expects a known pointer before each report, so every test starts from
    // the default pointer.
    void SetUp() override { vb::SetScreenMousePointer(vb::vbDefault); }

    // Shows a report through the window's own ShowUp and runs `act` on it once it is up.
    void report(std::function<void(frmErrorReport*)> act, int32_t num = 5,
                const QString& desc = QStringLiteral("Invalid procedure call or argument"),
                const QString& extra = {}, const QString& ver = QStringLiteral("2.0"), int32_t build = 201)
    {
        // Passed by reference so that, after ShowUp returns, the check below tells whether the act
        // ran at all. It stays false if the window never became modal.
        bool ran = false;
        // Without this closing step, an act that leaves the window open would keep ShowUp's modal
        // loop running and hang the test.
        testing_support::WhenModalWindow<frmErrorReport>(ran, std::move(act), [](frmErrorReport* f) {
            f->cmdCancel->click(); // whatever the test left open
        });
        frmErrorReport form;
        // Version and build come before the module and procedure names here. Because module and
        // procedure are fixed, every detail text from this helper starts with "2.0 201 Error <num>
        // (modSteps:GetStepName)".
        form.ShowUp(num, desc, ver, build, QStringLiteral("modSteps"), QStringLiteral("GetStepName"), extra);
        EXPECT_TRUE(ran);
        // Whatever the act did, the window must be unloaded once ShowUp has returned.
        EXPECT_FALSE(form.IsLoaded());
    }
};

// The query's values by key, decoded as a web form decodes them.
std::vector<std::pair<QString, QString>> decodeQuery(const QString& url)
{
    std::vector<std::pair<QString, QString>> out;
    // Takes everything after the first '?'. If there is no '?', indexOf gives -1 and the whole
    // string is treated as the query.
    const QString query = url.mid(url.indexOf(QLatin1Char('?')) + 1);
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        // Splits only at the first '=', so a decoded value may itself contain '=' once it was
        // escaped on the way out.
        const int eq = pair.indexOf(QLatin1Char('='));
        // '+' becomes a space before percent-decoding, so "a+b%2B" decodes to "a b+". The
        // conversion to Latin-1 expects the encoded address to hold only ASCII.
        QByteArray v = pair.mid(eq + 1).toLatin1();
        v.replace('+', ' ');
        out.emplace_back(pair.left(eq), QUrl::fromPercentEncoding(v));
    }
    return out;
}

// Closes each report window as it comes up, up to `count` of them, and keeps the first line of
// each one's details; `act` runs on each before it is closed.
// A waiting closer that outlives the test does nothing.
struct ReportWindows {
    // The first line of each window's details, in the order the windows were shown.
    std::vector<QString> shown;
    std::function<void(frmErrorReport*)> act = [](frmErrorReport*) {};
    // Closers keep only a weak_ptr to this shared pointer. Once the struct is destroyed, lock
    // fails and a closer still waiting returns without touching the struct.
    std::shared_ptr<ReportWindows*> self = std::make_shared<ReportWindows*>(this);

    // Arms one closer. Each closer arms the next before its window closes, until count windows
    // have been seen.
    void closeUpTo(size_t count) { WhenModal(closer(std::weak_ptr<ReportWindows*>(self), count)); }

private:
    static std::function<void(QWidget*)> closer(std::weak_ptr<ReportWindows*> weak, size_t count)
    {
        return [weak, count](QWidget* w) {
            // Nothing is done when the struct is gone or when the modal widget is not a report
            // window.
            const auto alive = weak.lock();
            auto* f = qobject_cast<frmErrorReport*>(w);
            if (!alive || !f)
                return;
            ReportWindows& me = **alive;
            // section(CRLF, 0, 0) keeps only the first line, for example "2.0 201 Error 5
            // (modIssues:GetIssueName)".
            me.shown.push_back(f->txtErrDesc->Text().section(CRLF, 0, 0));
            me.act(f);
            // The next closer is armed before this window closes, so a queued report shown right
            // after it is caught too. After count windows, no more closers are armed.
            if (me.shown.size() < count)
                WhenModal(closer(weak, count));
            // The act may already have closed the window, for example through a successful Send,
            // so Cancel is clicked only if the window is still loaded.
            if (f->IsLoaded())
                f->cmdCancel->click();
        };
    }
};

// Counts only report windows that are on screen, ignoring hidden ones and other top-level widgets.
// It is used to prove that a queued report is not shown over the open one.
int visibleReportWindows()
{
    int n = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<frmErrorReport*>(top) && top->isVisible())
            ++n;
    return n;
}

// The text without the blanks at either end (and only blanks).
QString blanksTrimmed(QString s)
{
    // Only U+0020 is trimmed, so " \tsteps\r\n " becomes "\tsteps\r\n". Tabs, line breaks and
    // no-break spaces at the ends stay.
    while (s.startsWith(QLatin1Char(' ')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace

// Centred on the screen with its frame: a window manager adds the frame only after the first show,
// and the report is centred again on its outer size then. scripts/test also runs this under Xvfb
// and openbox.
TEST_F(ErrorReportTest, TheReportIsCentredOnTheScreenWithItsFrame)
{
    report([](frmErrorReport* f) {
        const auto centred = [f] {
            // The tolerance is one pixel's worth of twips on each axis, to absorb integer
            // rounding. The centre is judged on the outer size, which exceeds the client height
            // once the frame is there.
            return std::abs(f->Top() - (vb::ScreenHeightTwips() - f->Height()) / 2) <= vb::TwipsPerPixelY() &&
                   std::abs(f->Left() - (vb::ScreenWidthTwips() - f->Width()) / 2) <= vb::TwipsPerPixelX();
        };
        // Under a window manager, wait for the frame before judging.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            (void)QTest::qWaitFor([f] { return f->Height() > f->ScaleHeight(); }, testing_support::kWindowManagerWaitMs);
        // This polls because the re-centring after the frame arrives happens in later events.
        EXPECT_TRUE(QTest::qWaitFor(centred, testing_support::kWindowManagerWaitMs))
            << "outer " << f->Left() << "," << f->Top() << " " << f->Width() << "x" << f->Height();
    });
}

TEST_F(ErrorReportTest, WindowTextsLayoutAndFocusOrder)
{
    report([](frmErrorReport* f) {
        EXPECT_EQ(f->Caption(), QStringLiteral("Uh Oh... an error occurred in Quorvane"));
        // The trailing space is part of the caption as pinned.
        EXPECT_EQ(f->lblTitle->Caption(), QStringLiteral("Quorvane Problem "));
        EXPECT_EQ(f->lblIntro->Caption(),
                  QStringLiteral("Regrettably, a problem has occurred in Quorvane.") + CRLF + CRLF +
                      QStringLiteral("Quorvane may continue to function after this, but if you have further problems "
                                     "you should restart the program.") +
                      CRLF + CRLF +
                      QStringLiteral("We'd like to fix this problem quickly, but we need your help.  Can Quorvane "
                                     "submit a bug report on your behalf to Tenmoor Software?  And, can you please "
                                     "take just a moment to jot down what steps we should take to reproduce the "
                                     "problem?") +
                      CRLF + CRLF +
                      QStringLiteral("Your report is confidential, and only the information you see below is "
                                     "included in the report."));
        EXPECT_EQ(f->lblComments->Caption(), QStringLiteral("Error Report Contents:"));
        EXPECT_EQ(f->lblName->Caption(), QStringLiteral("How you got this error, and how we can reproduce it:"));
        EXPECT_EQ(f->lblEmail->Caption(),
                  QStringLiteral("Your email address, so we can contact you about this problem:"));
        EXPECT_EQ(f->Label1->Caption(), QStringLiteral("(Highly recommended.)"));
        EXPECT_EQ(f->cmdSend->Caption(), QStringLiteral("&Send Error Report"));
        EXPECT_EQ(f->cmdCancel->Caption(), QStringLiteral("&Do Not Send"));
        // Default and Cancel let Enter and Esc reach these buttons. The Enter and Esc tests below
        // depend on them.
        EXPECT_TRUE(f->cmdSend->Default());
        EXPECT_TRUE(f->cmdCancel->Cancel());
        EXPECT_TRUE(f->txtComments->Text().isEmpty());
        EXPECT_TRUE(f->txtEmail->Text().isEmpty());

        // Client sizes are compared after a round trip through pixels, because the form's twips
        // are rounded to whole pixels. At 15 twips per pixel, 7755 becomes 517 pixels and back
        // again exactly.
        EXPECT_EQ(f->ScaleWidth(), vb::PixelsToTwipsX(vb::TwipsToPixelsX(7755)));
        EXPECT_EQ(f->ScaleHeight(), vb::PixelsToTwipsY(vb::TwipsToPixelsY(8535)));
        EXPECT_EQ(f->txtEmail->Left(), 120);
        EXPECT_EQ(f->txtEmail->Top(), 7050);
        EXPECT_EQ(f->cmdSend->Left(), 4080);
        // Send sits inside the bottom picture box, so its Left of 4080 is measured from picBottom
        // rather than from the form.
        EXPECT_EQ(f->cmdSend->parentWidget(), f->picBottom);
        EXPECT_EQ(f->Image1->Left(), -90);
        EXPECT_FALSE(f->Image1->Picture().isNull());

        // Focus order: Do Not Send, Send, the report contents, the comments, the e-mail address.
        EXPECT_EQ(QApplication::focusWidget(), f->cmdCancel);
        // Edit boxes are compared through their inner Editor, the widget that actually takes
        // focus. The final Do Not Send entry checks that Tab wraps around.
        const std::vector<QWidget*> order = {f->cmdSend, f->txtErrDesc->Editor(), f->txtComments->Editor(),
                                             f->txtEmail->Editor(), f->cmdCancel};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
    });
}

TEST_F(ErrorReportTest, DetailText)
{
    struct Case {
        int32_t num;
        QString extra;
        QString expected;
    };
    const QString desc = QStringLiteral("Invalid procedure call or argument");
    // Each expected detail text has the form "<version> <build> Error <num>
    // (<module>:<procedure>)", a blank line, then the description. The extra text follows after
    // another blank line only when it is not empty. The large negative number checks that the
    // error number is printed signed, as given.
    const Case cases[] = {
        {5, QString(), QStringLiteral("2.0 201 Error 5 (modSteps:GetStepName)") + CRLF + CRLF + desc},
        {5, QStringLiteral("Line: 20"),
         QStringLiteral("2.0 201 Error 5 (modSteps:GetStepName)") + CRLF + CRLF + desc + CRLF + CRLF +
             QStringLiteral("Line: 20")},
        {-2147221504, QString(),
         QStringLiteral("2.0 201 Error -2147221504 (modSteps:GetStepName)") + CRLF + CRLF + desc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Capturing c by reference is valid because report runs the act before it returns.
        report([&](frmErrorReport* f) { EXPECT_EQ(f->txtErrDesc->Text(), c.expected); }, c.num, desc, c.extra);
    }
}

TEST_F(ErrorReportTest, ShowErrorReportAddsTheProgramVersionAndBuild)
{
    QString details;
    QPointer<QWidget> first;
    // ShowErrorReport is given no version, so the window's version and build come from the app::
    // values. A QPointer is kept to see whether the window is deleted after it closes.
    WhenModal([&](QWidget* w) {
        first = w;
        details = qobject_cast<frmErrorReport*>(w)->txtErrDesc->Text();
        qobject_cast<frmErrorReport*>(w)->cmdCancel->click();
    });
    ShowErrorReport(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("modSteps"),
                    QStringLiteral("GetStepName"), QString());
    EXPECT_TRUE(details.startsWith(QStringLiteral("%1.%2 %3 Error 5 (modSteps:GetStepName)")
                                       .arg(app::Major())
                                       .arg(app::Minor())
                                       .arg(app::Revision())));
    // Pins the test program's version and build as "2.0 201", the same defaults the fixture's
    // report helper passes.
    EXPECT_TRUE(details.startsWith(QStringLiteral("2.0 201 ")));
    // A QPointer becomes null only when its object has been deleted.
    EXPECT_TRUE(first.isNull()) << "the report window is released when it closes";

    // The next report gets a window of its own, empty again.
    QString comments = QStringLiteral("unset");
    WhenModal([&](QWidget* w) {
        comments = qobject_cast<frmErrorReport*>(w)->txtComments->Text();
        qobject_cast<frmErrorReport*>(w)->cmdCancel->click();
    });
    ShowErrorReport(6, QStringLiteral("Overflow"), QStringLiteral("frmMain"), QStringLiteral("tmrSteps_Timer"),
                    QString());
    EXPECT_EQ(comments, QString());
}

TEST_F(ErrorReportTest, SendOpensTheReportAddress)
{
    // With nothing typed and no extra text, Comments, Email and ExtraDesc are still sent, empty.
    // Spaces in the description are sent as '+'.
    report([](frmErrorReport* f) { f->cmdSend->click(); });
    EXPECT_EQ(launcher.Opened(), QStringList{QStringLiteral(
                            "http://www.tenmoor.example/errorqv.php?ErrNum=5&ErrDesc=Invalid+procedure+call+or+argument"
                            "&ProgVer=2.0&BuildNum=201&ModuleName=modSteps&ProcName=GetStepName&Comments=&Email="
                            "&ExtraDesc=")});
}

TEST_F(ErrorReportTest, ReportAddressEncodesEveryValue)
{
    struct Case {
        const char* what;
        int32_t num;
        QString desc, extra, comments, email;
        QString expectedTail; // what the address ends with, when the case pins it
    };
    const Case cases[] = {
        {"extra line text", 5, QStringLiteral("Overflow"), QStringLiteral("Line: 20"), {}, {},
         QStringLiteral("&Comments=&Email=&ExtraDesc=Line%3A+20")},
        {"negative number", -5, QStringLiteral("Overflow"), {}, {}, {}, {}},
        {"description with query characters", 5, QStringLiteral("a&b=c #d 100% 1+1"), {}, {}, {}, {}},
        {"comments that try to set the e-mail", 5, QStringLiteral("x"), {},
         QStringLiteral("  clicked Next&Email=evil@x.example#  "), QStringLiteral(" me@home.example "),
         QStringLiteral("&Comments=clicked+Next%26Email%3Devil%40x.example%23&Email=me%40home.example&ExtraDesc=")},
        {"blank comments and e-mail", 5, QStringLiteral("x"), {}, QStringLiteral("    "), QStringLiteral("  "),
         QStringLiteral("&Comments=&Email=&ExtraDesc=")},
        {"line breaks and accents", 5, QStringLiteral("caf\u00e9\r\nline \u2019two\u2019"), {},
         QStringLiteral("two\r\nlines"), {}, {}},
        // Only blanks are trimmed: a tab or a line break at either end stays part of the value.
        {"tab and line break at the ends", 5, QStringLiteral("x"), {}, QStringLiteral(" \tsteps\r\n "),
         QStringLiteral("\u00a0me@home.example "),
         QStringLiteral("&Comments=%09steps%0D%0A&Email=%C2%A0me%40home.example&ExtraDesc=")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the log keeps each case's Opened from also returning addresses from earlier
        // cases.
        QFile::remove(launcher.LogFile());
        report([&](frmErrorReport* f) {
            f->txtComments->SetText(c.comments);
            f->txtEmail->SetText(c.email);
            f->cmdSend->click();
        }, c.num, c.desc, c.extra);
        const QStringList urls = launcher.Opened();
        ASSERT_EQ(urls.size(), 1);
        const QString url = urls[0];
        EXPECT_TRUE(url.startsWith(QStringLiteral("http://www.tenmoor.example/errorqv.php?ErrNum=")));
        // An empty expectedTail means the case does not pin the exact ending and relies on the
        // key-by-key comparison below.
        if (!c.expectedTail.isEmpty()) {
            EXPECT_TRUE(url.endsWith(c.expectedTail)) << url.toStdString();
        }
        // Only the nine keys, in order, each giving back exactly what the report held.
        const auto q = decodeQuery(url);
        // Trimming is applied only to Comments and Email. The description and extra text must come
        // back unchanged.
        const std::vector<std::pair<QString, QString>> expected = {
            {QStringLiteral("ErrNum"), QString::number(c.num)},
            {QStringLiteral("ErrDesc"), c.desc},
            {QStringLiteral("ProgVer"), QStringLiteral("2.0")},
            {QStringLiteral("BuildNum"), QStringLiteral("201")},
            {QStringLiteral("ModuleName"), QStringLiteral("modSteps")},
            {QStringLiteral("ProcName"), QStringLiteral("GetStepName")},
            {QStringLiteral("Comments"), blanksTrimmed(c.comments)},
            {QStringLiteral("Email"), blanksTrimmed(c.email)},
            {QStringLiteral("ExtraDesc"), c.extra},
        };
        EXPECT_EQ(q, expected) << url.toStdString();
        // A raw '#' would start a fragment and drop the rest of the query.
        EXPECT_FALSE(url.contains(QLatin1Char('#')));
    }
    // Letters, digits, '-', '.', '_' and '~' stay as they are, and a space becomes '+'. Everything
    // else is percent-encoded as UTF-8 bytes: '+' becomes %2B, '/' becomes %2F, and é becomes
    // %C3%A9.
    EXPECT_EQ(frmErrorReport::EncodeForURL(QStringLiteral("Az09-._~ +/\u00e9")), QStringLiteral("Az09-._~+%2B%2F%C3%A9"));
}

TEST_F(ErrorReportTest, DoNotSendEscAndTheCloseBoxSendNothing)
{
    const std::function<void(frmErrorReport*)> ways[] = {
        [](frmErrorReport* f) { f->cmdCancel->click(); },
        [](frmErrorReport* f) {
            // Esc is sent from the e-mail editor to show that it reaches the form's Cancel button
            // even while an edit box has focus.
            f->txtEmail->SetFocus();
            QTest::keyClick(f->txtEmail->Editor(), Qt::Key_Escape);
        },
        [](frmErrorReport* f) { f->close(); },
        // Enter on the focused Do Not Send button is that button's click.
        [](frmErrorReport* f) {
            f->cmdCancel->SetFocus();
            QTest::keyClick(f->cmdCancel, Qt::Key_Return);
        },
    };
    for (const auto& way : ways) {
        bool closed = false;
        report([&](frmErrorReport* f) {
            way(f);
            closed = !f->IsLoaded();
        });
        EXPECT_TRUE(closed);
    }
    // Launches run as child processes. Waiting for them to end means a missing log file shows
    // nothing was sent, not merely that nothing has been written yet.
    ASSERT_TRUE(testing_support::WaitForChildrenToEnd());
    EXPECT_FALSE(QFile::exists(launcher.LogFile())) << "nothing was sent";
}

TEST_F(ErrorReportTest, EnterSendsFromTheEditBoxes)
{
    report([](frmErrorReport* f) {
        f->txtEmail->SetFocus();
        QTest::keyClicks(f->txtEmail->Editor(), QStringLiteral("me@home.example"));
        QTest::keyClick(f->txtEmail->Editor(), Qt::Key_Return);
        // Send closes the window only once the launcher has taken the address, so the test polls
        // instead of checking at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f->IsLoaded(); }, testing_support::kProcessWaitMs)) << "closes once the report is handed over";
    });
    ASSERT_EQ(launcher.Opened().size(), 1);
    // The typed address must be encoded with '@' as %40 and must be followed by the next key.
    EXPECT_TRUE(launcher.Opened()[0].contains(QStringLiteral("&Email=me%40home.example&")));

    // In the comments box Enter starts a new line instead.
    QFile::remove(launcher.LogFile());
    // The comments box is multi-line, so Enter adds CR LF there, and the window must stay open
    // with nothing launched.
    report([](frmErrorReport* f) {
        f->txtComments->SetFocus();
        QTest::keyClicks(f->txtComments->Editor(), QStringLiteral("one"));
        QTest::keyClick(f->txtComments->Editor(), Qt::Key_Return);
        QTest::keyClicks(f->txtComments->Editor(), QStringLiteral("two"));
        EXPECT_TRUE(f->IsLoaded());
        EXPECT_EQ(f->txtComments->Text(), QStringLiteral("one\r\ntwo"));
    });
    ASSERT_TRUE(testing_support::WaitForChildrenToEnd());
    EXPECT_FALSE(QFile::exists(launcher.LogFile()));
}

TEST_F(ErrorReportTest, BusyKeepsASecondSendFromRunning)
{
    report([](frmErrorReport* f) {
        EXPECT_EQ(f->Busy, 0);
        // Setting Busy to -1 by hand stands for a Send already running. The click must then return
        // without launching and without closing the window.
        f->Busy = -1;
        f->cmdSend->click();
        EXPECT_TRUE(f->IsLoaded()) << "a Send while another runs does nothing";
        f->Busy = 0;
    });
    ASSERT_TRUE(testing_support::WaitForChildrenToEnd());
    EXPECT_FALSE(QFile::exists(launcher.LogFile()));

    // While Send runs Busy is set; a failed launch shows its message and the window stays open.
    qputenv("QUORVANE_URL_LAUNCHER", "/no/such/launcher");
    testing_support::MsgBoxRecorder boxes;
    int16_t busyDuringSend = 0;
    frmErrorReport* current = nullptr;
    boxes.onCall = [&](const vb::MsgBoxCall&) {
        // The message box is raised from inside Send, so reading Busy here captures its value
        // while Send is still running.
        busyDuringSend = current ? current->Busy : 0;
        return int(vb::vbOK);
    };
    report([&](frmErrorReport* f) {
        current = f;
        f->cmdSend->click();
        EXPECT_TRUE(f->IsLoaded());
        // After the failed send, Busy is back to 0 and the window is still open.
        EXPECT_EQ(f->Busy, 0);
    });
    EXPECT_EQ(busyDuringSend, -1);
    ASSERT_EQ(boxes.calls.size(), 1u);
    // The failure code in the prompt is the same one the missing-launcher case shows in the other
    // tests.
    EXPECT_EQ(boxes.calls[0].Prompt, QStringLiteral("Error on launching URL: 31"));
    EXPECT_EQ(boxes.calls[0].Buttons, vb::vbOKOnly);
    EXPECT_EQ(boxes.calls[0].Title, QStringLiteral("Quorvane"));
}

TEST_F(ErrorReportTest, MousePointerIsRestoredHoweverTheWindowCloses)
{
    const std::function<void(frmErrorReport*)> ways[] = {
        [](frmErrorReport* f) { f->cmdSend->click(); },
        [](frmErrorReport* f) { f->cmdCancel->click(); },
        [](frmErrorReport*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
        [](frmErrorReport* f) { f->close(); },
    };
    for (const auto& way : ways) {
        // The hourglass is set before each report. While the window is up, the pointer must be the
        // default, and whichever way the window closes, the hourglass must be put back.
        vb::SetScreenMousePointer(vb::vbHourglass);
        int during = -1;
        report([&](frmErrorReport* f) {
            during = vb::ScreenMousePointer();
            way(f);
        });
        EXPECT_EQ(during, vb::vbDefault);
        EXPECT_EQ(vb::ScreenMousePointer(), vb::vbHourglass);
    }
    vb::SetScreenMousePointer(vb::vbDefault);
    launcher.Opened();
}

TEST_F(ErrorReportTest, AnErrorWhileReportingStartsNoFurtherReport)
{
    int windowsDuringNested = 0;
    bool nestedReturned = false;
    WhenModal([&](QWidget* w) {
        // A report raised from inside the report path (here: while the window is up) goes to stderr.
        ShowErrorReport(9, QStringLiteral("Subscript out of range"), QStringLiteral("frmErrorReport"),
                        QStringLiteral("SendReport"), QString());
        nestedReturned = true;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<frmErrorReport*>(top) && top->isVisible())
                ++windowsDuringNested;
        qobject_cast<frmErrorReport*>(w)->cmdCancel->click();
    });
    ShowErrorReport(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("modSteps"),
                    QStringLiteral("GetStepName"), QString());
    EXPECT_TRUE(nestedReturned);
    // Only the outer report window was visible when the nested call returned.
    EXPECT_EQ(windowsDuringNested, 1);
}

TEST_F(ErrorReportTest, HookCapturesReportsWithoutAWindow)
{
    // While the recorder exists, ShowErrorReport records its arguments instead of opening a
    // window. That is why no modal widget exists afterwards.
    ErrorReportRecorder recorder;
    ShowErrorReport(-6, QStringLiteral("Overflow"), QStringLiteral("frmMain"), QStringLiteral("tmrSteps_Timer"),
                    QStringLiteral("Line: 20"));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].ErrNum, -6);
    EXPECT_EQ(recorder.calls[0].ModuleName, QStringLiteral("frmMain"));
    EXPECT_EQ(recorder.calls[0].ProcName, QStringLiteral("tmrSteps_Timer"));
    EXPECT_EQ(recorder.calls[0].ExtraDesc, QStringLiteral("Line: 20"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ErrorReportTest, OpenURLWithAndWithoutTheSourceTag)
{
    testing_support::MsgBoxRecorder boxes;
    OpenURL(nullptr, QStringLiteral("http://www.quorvane.example/page"), false);
    OpenURL(nullptr, QStringLiteral("http://www.quorvane.example/page?a=1"), false);
    OpenURL(nullptr, QStringLiteral("http://www.quorvane.example/page"), true);
    OpenURL(nullptr, QStringLiteral("www.quorvane.example"), false);
    const QStringList urls = launcher.Opened(4);
    ASSERT_EQ(urls.size(), 4);
    // Launches run side by side, so compare as a set.
    EXPECT_TRUE(urls.contains(QStringLiteral("http://www.quorvane.example/page?src=qv")));
    EXPECT_TRUE(urls.contains(QStringLiteral("http://www.quorvane.example/page?a=1?src=qv")));
    EXPECT_TRUE(urls.contains(QStringLiteral("http://www.quorvane.example/page")));
    EXPECT_TRUE(urls.contains(QStringLiteral("http://www.quorvane.example?src=qv")));
    EXPECT_TRUE(boxes.calls.empty());

    // No launcher: no application is associated.
    qputenv("QUORVANE_URL_LAUNCHER", "/no/such/launcher");
    // No message box was raised above. A launch that fails here raises exactly one, with OK only.
    OpenURL(nullptr, QStringLiteral("http://www.quorvane.example"), false);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].Prompt, QStringLiteral("Error on launching URL: 31"));
    EXPECT_EQ(boxes.calls[0].Buttons, vb::vbOKOnly);
    EXPECT_EQ(boxes.calls[0].Title, QStringLiteral("Quorvane"));
}

TEST_F(ErrorReportTest, Screenshot)
{
    report([](frmErrorReport* f) {
        f->txtComments->SetText(QStringLiteral("I pressed Next twice while the timer ran."));
        f->txtEmail->SetText(QStringLiteral("me@home.example"));
        // SaveShot returns the path of the file it wrote. Only the file's existence is checked,
        // not the image.
        const QString path = testing_support::SaveShot(f, QStringLiteral("frmErrorReport"));
        EXPECT_TRUE(QFile::exists(path));
    }, 5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("Line: 20"));
}

TEST_F(ErrorReportTest, AFailingLauncherIsReportedWhenItEnds)
{
    // xdg-open's exit statuses: 2 not found, 3 no method available (no browser), 4 the action failed.
    const std::pair<int, int> exits[] = {{2, 2}, {3, 31}, {4, 29}};
    for (const auto& [status, result] : exits) {
        SCOPED_TRACE(status);
        // Sets the shell command the fake launcher runs, here exiting with the chosen status. The
        // test pins status 2 to result 2, 3 to 31 and 4 to 29.
        launcher.Then(QStringLiteral("exit %1").arg(status));
        testing_support::MsgBoxRecorder boxes;
        OpenURL(nullptr, QStringLiteral("http://www.quorvane.example"), false);
        EXPECT_TRUE(boxes.calls.empty()) << "OpenURL does not wait for the launcher";
        // The message appears only after the launcher has ended, so the test polls for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.calls.empty(); }, testing_support::kProcessWaitMs));
        EXPECT_EQ(boxes.calls[0].Prompt, QStringLiteral("Error on launching URL: %1").arg(result));
        EXPECT_EQ(boxes.calls[0].Buttons, vb::vbOKOnly);
        EXPECT_EQ(boxes.calls[0].Title, QStringLiteral("Quorvane"));
        vb::HandOverTick(true); // anything still watched settles now
        // After the forced tick, the failure must still have been reported just once.
        EXPECT_EQ(boxes.calls.size(), 1u);
    }
}

TEST_F(ErrorReportTest, ALauncherStillRunningAfterItsHandOverCountsAsSuccess)
{
    // The launcher fails only once the test lets it go on, after its hand-over time is up.
    QTemporaryDir dir;
    const QString gate = dir.filePath(QStringLiteral("gate"));
    // The launcher polls for the gate file every 50 ms, up to 1200 times (about a minute), and
    // then exits with status 3. That exit would count as a failure if it came before the hand-over
    // time.
    launcher.Then(QStringLiteral("i=0; while [ ! -e '%1' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; exit 3")
                      .arg(gate));
    testing_support::MsgBoxRecorder boxes;
    std::vector<bool> outcomes;
    OpenURL(nullptr, QStringLiteral("http://www.quorvane.example"), false,
            [&](bool handedOver) { outcomes.push_back(handedOver); });
    launcher.Opened();
    // No outcome is reported while the hand-over time is still running.
    EXPECT_TRUE(outcomes.empty());
    vb::HandOverTick(true); // the hand-over time is up while the launcher still runs
    // A launcher still running when the hand-over time is up counts as a success, reported once
    // with true.
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    // Creating the gate lets the launcher go on to its failing exit.
    QFile(gate).open(QIODevice::WriteOnly);
    ASSERT_TRUE(testing_support::WaitForChildrenToEnd());
    vb::HandOverTick(); // it has ended with its failure: no longer ours to report
    EXPECT_TRUE(boxes.calls.empty());
    // The late failure raises no message box and adds no second outcome.
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(ErrorReportTest, ALongReportIsCutToFitWhatBrowsersAndServersTake)
{
    const QString email = QStringLiteral("me@home.example");
    const QString desc = QStringLiteral("Overflow");
    struct Case {
        const char* what;
        QString desc, comments, email;
    };
    // Each case is far over the limit once encoded. For example, 44000 ampersands encode to 3
    // characters each, 132000 in all.
    const Case cases[] = {
        {"44 K ampersands", desc, QString(44000, QLatin1Char('&')), email},
        {"20 K CJK characters", desc, QString(20000, QChar(0x6F22)), email},
        {"a huge e-mail address", desc, QStringLiteral("short"), QString(30000, QLatin1Char('a'))},
        {"a long description and long comments", QString(10000, QLatin1Char('d')), QString(10000, QLatin1Char('c')),
         email},
        {"a long description, long comments and a long e-mail address", QString(10000, QLatin1Char('d')),
         QString(10000, QLatin1Char('c')), QString(5000, QLatin1Char('e'))},
    };
    // The keys of the free texts in the query.
    const int freeKeys[] = {1, 6, 7, 8};
    // Indices 1, 6, 7 and 8 are ErrDesc, Comments, Email and ExtraDesc in the nine-key order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(launcher.LogFile());
        testing_support::MsgBoxRecorder boxes;
        report(
            [&](frmErrorReport* f) {
                f->txtComments->SetText(c.comments);
                f->txtEmail->SetText(c.email);
                f->cmdSend->click();
                EXPECT_TRUE(QTest::qWaitFor([&] { return !f->IsLoaded(); }, testing_support::kProcessWaitMs)) << "the report was not handed over";
                EXPECT_TRUE(boxes.calls.empty()) << boxes.calls[0].Prompt.toStdString();
            },
            5, c.desc, QStringLiteral("Line: 20"));
        const QStringList urls = launcher.Opened();
        ASSERT_EQ(urls.size(), 1);
        // Web servers take request lines of 8 K; the address stays below that, and what is cut
        // uses the room (a cut ends on a whole character, of up to 12 encoded characters).
        EXPECT_LE(urls[0].size(), 8000);
        // The lower bound is 8000 minus 48: up to four cut texts may each leave as many as 12
        // encoded characters unused, because a cut stops on a whole character.
        EXPECT_GE(urls[0].size(), 8000 - 12 * 4);
        const auto q = decodeQuery(urls[0]);
        ASSERT_EQ(q.size(), 9u);
        // Fixed keys are left empty here because they are not checked in this loop.
        const QString given[9] = {{}, c.desc, {}, {}, {}, {}, c.comments, c.email, QStringLiteral("Line: 20")};
        qsizetype shortestCut = -1, longestCut = -1;
        for (const int key : freeKeys) {
            SCOPED_TRACE(q[key].first.toStdString());
            const QString sent = q[key].second;
            // A text whose encoded form is at most 1000 characters must arrive untouched. "Line:
            // 20" encodes to "Line%3A+20", 10 characters, so it is never cut.
            if (frmErrorReport::EncodeForURL(given[key]).size() <= 1000) {
                EXPECT_EQ(sent, given[key]) << "a short text is never cut";
                continue;
            }
            EXPECT_TRUE(sent.endsWith(QStringLiteral(" [cut]"))) << "a cut value is marked as cut";
            EXPECT_GT(sent.size(), 6 + 500) << "a cut keeps a fair share of the text";
            // " [cut]" is 6 characters. What remains after chopping it must be a prefix of what
            // was given.
            EXPECT_TRUE(given[key].startsWith(sent.chopped(6)));
            const qsizetype n = frmErrorReport::EncodeForURL(sent).size();
            shortestCut = shortestCut < 0 ? n : std::min(shortestCut, n);
            longestCut = std::max(longestCut, n);
        }
        // The encoded lengths of the cut texts may differ by at most 12, the size of one whole
        // character, so the room is shared evenly.
        EXPECT_LE(longestCut - shortestCut, 12) << "the texts cut share the room evenly";
        EXPECT_EQ(q[2].second, QStringLiteral("2.0"));
        EXPECT_EQ(q[5].second, QStringLiteral("GetStepName"));
    }
}

// Each text is costed as it is sent: a lone surrogate goes as what its encoding makes of it, an
// emoji as its four bytes, a letter with its marks as all of them. At the limit the address fits,
// and a cut never parts a letter from its marks or an emoji sequence.
TEST_F(ErrorReportTest, ACutCostsEachTextAsItIsSent)
{
    report([](frmErrorReport* f) {
        const QString email = QStringLiteral("me@home.example");
        // The room is what the address leaves for the comments once everything else, including the
        // e-mail, is in place.
        const qsizetype room = frmErrorReport::MaxReportAddress - f->ReportAddress({}, email).size();
        auto cost = [](const QString& s) { return frmErrorReport::EncodeForURL(s).size(); };
        const QString lone = QString(QChar(0xD800));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString family = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
        const QString marked = QStringLiteral("e\u0301\u0323");
        const std::pair<const char*, QString> cases[] = {
            {"lone surrogates among pairs", (lone + QChar(0xD800) + QChar(0xDC00)).repeated(3000)},
            {"lone low surrogates", QString(9000, QChar(0xDC00))},
            {"lone surrogates that just fit", lone.repeated(room / cost(lone))},
            {"lone surrogates, one too many", lone.repeated(room / cost(lone) + 1)},
            {"emoji that just fit", emoji.repeated(room / cost(emoji))},
            {"emoji, one too many", emoji.repeated(room / cost(emoji) + 1)},
            {"an emoji sequence, one too many", family.repeated(room / cost(family) + 1)},
            {"letters with marks that just fit", marked.repeated(room / cost(marked))},
            {"letters with marks, one too many", marked.repeated(room / cost(marked) + 1)},
        };
        for (const auto& [what, comments] : cases) {
            SCOPED_TRACE(what);
            const QString url = f->ReportAddress(comments, email);
            EXPECT_LE(url.size(), frmErrorReport::MaxReportAddress);
            // The lower bound allows for the largest unit here, the emoji sequence, left out
            // whole.
            EXPECT_GE(url.size(), frmErrorReport::MaxReportAddress - cost(family)) << "the cut uses the room";
            // Round-tripping through UTF-8 gives the text as it is sent, so lone surrogates are
            // compared in the form their encoding gives them.
            const QString asSent = QString::fromUtf8(comments.toUtf8());
            // Index 6 is Comments.
            const QString sent = decodeQuery(url).at(6).second;
            if (cost(comments) <= room) {
                EXPECT_EQ(sent, asSent) << "a text that fits is never cut";
                continue;
            }
            ASSERT_TRUE(sent.endsWith(QStringLiteral(" [cut]")));
            const QString kept = sent.chopped(6);
            EXPECT_FALSE(kept.isEmpty());
            EXPECT_TRUE(asSent.startsWith(kept));
            // A grapheme boundary at the kept length shows that the cut did not part a letter from
            // its marks or split an emoji sequence.
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, asSent);
            characters.setPosition(kept.size());
            EXPECT_TRUE(characters.isAtBoundary()) << "cut inside a character";
        }
    });
}

TEST_F(ErrorReportTest, AFailedSendKeepsTheWindowAndWhatTheUserTyped)
{
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"no launcher: fails at once", [] { qputenv("QUORVANE_URL_LAUNCHER", "/no/such/launcher"); }},
        {"no browser: fails when the launcher ends", [this] { launcher.Then(QStringLiteral("exit 3")); }},
    };
    const QString comments = QStringLiteral("I clicked Next twice\r\nwhile the timer ran.");
    for (const auto& [what, fail] : failures) {
        SCOPED_TRACE(what);
        // Sets up the failure for this case before the report is shown.
        fail();
        testing_support::MsgBoxRecorder boxes;
        report([&](frmErrorReport* f) {
            f->txtComments->SetText(comments);
            f->txtEmail->SetText(QStringLiteral("me@home.example"));
            f->cmdSend->click();
            // The second failure appears only when the launcher ends, so the test polls for the
            // message.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.calls.empty(); }, testing_support::kProcessWaitMs));
            EXPECT_EQ(boxes.calls[0].Prompt, QStringLiteral("Error on launching URL: 31"));
            EXPECT_TRUE(f->IsLoaded()) << "the window stays open";
            // With Busy cleared, a later Send click would run again rather than being ignored.
            EXPECT_EQ(f->Busy, 0) << "and can send again";
            EXPECT_EQ(f->txtComments->Text(), comments);
            EXPECT_EQ(f->txtEmail->Text(), QStringLiteral("me@home.example"));
            testing_support::SaveShot(f, QStringLiteral("frmErrorReport_afterFailedSend"));
        });
    }
}

TEST_F(ErrorReportTest, ReportsRaisedWhileOneIsOpenAreShownAfterItInOrder)
{
    ReportWindows windows;
    windows.act = [&](frmErrorReport*) {
        // Only the first window raises the further reports, so later windows do not add more.
        if (windows.shown.size() != 1)
            return;
        // The step timer's tick and another procedure fail while the first report is open.
        ShowErrorReport(6, QStringLiteral("Overflow"), QStringLiteral("frmMain"), QStringLiteral("tmrSteps_Timer"),
                        QStringLiteral("Line: 3"));
        ShowErrorReport(9, QStringLiteral("Subscript out of range"), QStringLiteral("modSteps"),
                        QStringLiteral("GetStepName"), QString());
        // Both reports raised here are queued rather than shown while the first window is open.
        EXPECT_EQ(visibleReportWindows(), 1) << "a waiting report is not shown over the open one";
    };
    // The closers must be armed before the first ShowErrorReport, which returns only after the
    // queued reports have been shown and closed as well.
    windows.closeUpTo(3);
    ShowErrorReport(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("modIssues"),
                    QStringLiteral("GetIssueName"), QString());
    // Queued reports come up in the order they were raised, after the one that was open.
    ASSERT_EQ(windows.shown.size(), 3u);
    EXPECT_TRUE(windows.shown[0].endsWith(QStringLiteral("Error 5 (modIssues:GetIssueName)")));
    EXPECT_TRUE(windows.shown[1].endsWith(QStringLiteral("Error 6 (frmMain:tmrSteps_Timer)")));
    EXPECT_TRUE(windows.shown[2].endsWith(QStringLiteral("Error 9 (modSteps:GetStepName)")));
    EXPECT_EQ(visibleReportWindows(), 0);
}

TEST_F(ErrorReportTest, OnlyAnErrorInsideTheReportPathIsKeptFromReporting)
{
    qputenv("QUORVANE_URL_LAUNCHER", "/no/such/launcher"); // Send fails at once, with its message
    testing_support::MsgBoxRecorder boxes;
    // The failed send raises this message box. Its handler raises report 91 from inside the report
    // path, and then lets the event loop raise report 6 from outside it.
    boxes.onCall = [](const vb::MsgBoxCall&) {
        // Raised by the report path itself (while it shows the send's failure): never a further report.
        ShowErrorReport(91, QStringLiteral("Object variable not set"), QStringLiteral("frmMain"),
                        QStringLiteral("cmdWeb_Click"), QString());
        // While that message box waits for the user, the step timer fails: that report waits its turn.
        QEventLoop loop;
        // Raising report 6 from a zero-delay timer makes it run from the event loop rather than
        // from the message box call itself, so it is not part of the report path.
        QTimer::singleShot(0, [&loop] {
            ShowErrorReport(6, QStringLiteral("Overflow"), QStringLiteral("frmMain"),
                            QStringLiteral("tmrSteps_Timer"), QString());
            loop.quit();
        });
        // exec blocks until the timer callback quits the loop, so report 6 has been raised before
        // the message box returns.
        loop.exec();
        return int(vb::vbOK);
    };
    ReportWindows windows;
    windows.act = [&](frmErrorReport* f) {
        // Only the first window sends. The second is closed by the closer without sending.
        if (windows.shown.size() == 1)
            f->cmdSend->click();
    };
    windows.closeUpTo(2);
    ShowErrorReport(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("modIssues"),
                    QStringLiteral("GetIssueName"), QString());
    // Report 91 was never shown, while report 6 waited its turn and came second.
    ASSERT_EQ(windows.shown.size(), 2u);
    EXPECT_TRUE(windows.shown[0].endsWith(QStringLiteral("Error 5 (modIssues:GetIssueName)")));
    EXPECT_TRUE(windows.shown[1].endsWith(QStringLiteral("Error 6 (frmMain:tmrSteps_Timer)")));
    // Only the first window's failed send raised a message box.
    EXPECT_EQ(boxes.calls.size(), 1u);
}
