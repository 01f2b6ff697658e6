/*
 * Runs DownloadDialog against a local server and waits for finishedDownload, whose first argument
 * is the success flag and whose second is the message. Each test builds its own server, folder and
 * dialog, and attaches the spy before startTo so that an early signal still counts.
 */
#include "LocalHttpServer.h"

#include "platform/DownloadDialog.h"

#include <QFile>
#include <QLabel>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The download dialog against a server on 127.0.0.1: the file appears only when the download is
// whole, and a failure is reported in the dialog, which stays up to say so.
class TestDownloadDialog : public QObject
{
    Q_OBJECT

    QByteArray fileBytes(const QString &path)
    {
        // A file that cannot be opened reads as empty, which never equals the body served here.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // A proxy configured on the machine could otherwise take the requests meant for the local
    // server.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    void downloadsToTheChosenFile()
    {
        LocalHttpServer server;
        LocalHttpServer::Answer answer;
        // The distinct tail after 100000 equal bytes shows that the end of the body arrived too.
        answer.body = QByteArray(100000, 'x') + "end";
        server.serve("/movie.swf", answer);
        QTemporaryDir dir;
        const QString target = dir.filePath("saved.swf");
        DownloadDialog dialog(QUrl(server.url("/movie.swf")));
        QSignalSpy finished(&dialog, &DownloadDialog::finishedDownload);
        dialog.startTo(target);
        // startTo has to show the dialog itself; nothing here calls show.
        QVERIFY(dialog.isVisible());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(fileBytes(target), answer.body);
        QVERIFY(!dialog.isVisible());
    }

    void failureLeavesNoFileAndSaysWhy_data()
    {
        QTest::addColumn<bool>("unwritable");
        QTest::newRow("404") << false;
        QTest::newRow("target cannot be written") << true;
    }
    void failureLeavesNoFileAndSaysWhy()
    {
        QFETCH(bool, unwritable);
        LocalHttpServer server; // answers 404 for what it does not serve
        QTemporaryDir dir;
        // The parent folders do not exist, so no file can be created at that path.
        const QString target =
            unwritable ? dir.filePath("no/such/folder/saved.swf") : dir.filePath("saved.swf");
        DownloadDialog dialog(QUrl(server.url("/missing.swf")));
        QSignalSpy finished(&dialog, &DownloadDialog::finishedDownload);
        dialog.startTo(target);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toBool(), false);
        const QString message = finished.first().at(1).toString();
        QVERIFY(!message.isEmpty());
        QVERIFY(!QFile::exists(target));
        QVERIFY(dialog.isVisible());
        const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        // Any label will do, but its text must be exactly the message the signal carried.
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [&](const QLabel *l) { return l->text() == message; }));
    }
};

QTEST_MAIN(TestDownloadDialog)
#include "tst_downloaddialog.moc"
