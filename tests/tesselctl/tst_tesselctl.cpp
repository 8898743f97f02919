// SPDX-License-Identifier: MIT
#include "program.h"

#include <simulator/simulator.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using Tessel::Simulator::Fault;
using Tessel::Simulator::Protocol;
using Tessel::Simulator::Simulator;

Q_DECLARE_METATYPE(Protocol)

namespace {

const QString chipPath = "/api/v1/device/capability/chips";

Fault fault(int status, int code)
{
    Fault fault;
    fault.path = chipPath;
    fault.status = status;
    fault.code = code;
    return fault;
}

} // namespace

class TestTesselctl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void helpAndVersionGoToStandardOutput_data();
    void helpAndVersionGoToStandardOutput();
    void aWrongCommandLineEndsWithTwo_data();
    void aWrongCommandLineEndsWithTwo();
    void wrongArgumentsSendNothing();
    void aCallPrintsATable();
    void aCallPrintsJson();
    void globalOptionsStandBeforeOrBehindTheCommand();
    void aBodyIsSentAsGiven_data();
    void aBodyIsSentAsGiven();
    void aFormIsSentInPartsOfTheirKind();
    void anImageThatCannotBeReadSendsNothing_data();
    void anImageThatCannotBeReadSendsNothing();
    void anOperationThatDoesNotWaitIsWaitedFor();
    void theFailureOfAnOperationThatDoesNotWaitIsTold();
    void screensAreAddressedInTheDevicesProtocol_data();
    void screensAreAddressedInTheDevicesProtocol();
    void anOverloadIsPickedByItsNumber();
    void coefficientsAreReadAsBlocks();
    void aPackageThatAnOperationFillsIsSent();
    void aCallbackIsWaitedFor();
    void aSignalEndsACall_data();
    void aSignalEndsACall();
    void aClosedPortEndsWithThree();
    void aBrokenReplyEndsWithThree();
    void silenceEndsWithFour();
    void anHttpErrorEndsWithFive();
    void aDeviceCodeEndsWithFiveAndStillPrints();
    void severalDevicesAreLabelled();
    void severalDevicesInJsonAreOneObject();
    void oneFailingDeviceDoesNotStopTheOthers();
    void theTraceTellsExchangesOnStandardError();
    void secretsStayOutOfAllOutput_data();
    void secretsStayOutOfAllOutput();
    void aLoginInAnAddressIsRefusedUnseen();
    void controlCharactersOfADeviceDoNotReachTheTerminal();
    void aReaderThatLeavesEndsItQuietly();
    void aFullDiskIsTold();
    void routesAreListed();
    void operationsAreListedWithWhatTheySend();
    void operationsWithoutEffectAreListedOnlyWithAll_data();
    void operationsWithoutEffectAreListedOnlyWithAll();
    void operationsAreListedWithTheirReference();
    void theHelpOfACallHasAllOverloadsOrTheOneNamed();
    void operationsAreListedForBothProtocols();
    void outputsOfAnotherKindThanTheBodySaySo();
    void overloadsAreListedWithTheirNumbers();
    void operationsAreListedAsJson();
    void watchPrintsPushedEvents();
    void watchPrintsJsonLines();
    void watchPrintsTheSignalsOfOperators();
    void watchPrintsSignalsAsJson();
    void watchEndsOnASignal_data();
    void watchEndsOnASignal();
    void watchEndsAfterItsTime();
    void watchPrintsOnlyWhatIsAskedFor_data();
    void watchPrintsOnlyWhatIsAskedFor();
    void aMisspeltFilterIsAnError();
    void watchRunsACommandForEachChange();
    void aCommandOfWatchDoesNotGetTheSecret();
    void aCommandOfWatchThatFailsIsTold();
    void theDemoSucceedsWithoutColour();

private:
    QString address() const { return m_simulator->address(); }
    std::unique_ptr<Simulator> m_simulator;
};

void TestTesselctl::init()
{
    Tessel::Simulator::Options options;
    options.strict = true; // bodies of the command line are as the description of the device API says
    m_simulator = std::make_unique<Simulator>(options);
    QVERIFY2(m_simulator->start(), qPrintable(m_simulator->errorString()));
}

void TestTesselctl::helpAndVersionGoToStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("help") << QStringList{"--help"} << QByteArray("Exit codes:");
    QTest::newRow("help of call") << QStringList{"call", "--help"} << QByteArray("name=value");
    QTest::newRow("help of watch") << QStringList{"watch", "--help"} << QByteArray("SIGINT");
    QTest::newRow("version") << QStringList{"--version"} << QByteArray("tesselctl ");
    QTest::newRow("versions") << QStringList{"version"} << "Qt         " + QByteArray(qVersion());
    QTest::newRow("versions for programs")
        << QStringList{"version", "-o", "json"} << QByteArray("\"simdjson\": \"3.");
}

void TestTesselctl::helpAndVersionGoToStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, text);
    const Run run = ::run(arguments);
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(text), run.out);
    QCOMPARE(run.err, QByteArray());
}

void TestTesselctl::aWrongCommandLineEndsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("told");
    const auto row = [](const char* name, const QStringList& arguments, const char* told) {
        QTest::newRow(name) << arguments << QByteArray(told);
    };
    const QStringList call{"--device", "wall=127.0.0.1:1", "call"};
    row("nothing", {}, "no command given; use discover, info,");
    row("no command within another", {"firmware"}, "no command given; use update, progress, download");
    row("unknown command", {"cal"}, "unknown command \"cal\"; did you mean call?");
    row("unknown command within another", {"firmware", "xupdate"},
        "unknown command \"xupdate\"; did you mean update?");
    row("unknown option", {"--jsonn", "routes"}, "unknown option \"--jsonn\"; did you mean --json?");
    row("unknown option of a command", {"firmware", "download", "f", "--idd=3"},
        "unknown option \"--idd\"; did you mean --id?");
    row("option without its value", {"routes", "--device"}, "--device needs a value");
    row("argument that nobody takes", {"routes", "a", "b"}, "unexpected argument \"b\"");
    row("help of the command", {"firmware", "update"}, "see \"tesselctl firmware update --help\"");
    row("no operation", call, "OPERATION");
    row("unknown operation", call + QStringList{"getAllChipTipe"}, "did you mean getAllChipType?");
    row("argument missing", call + QStringList{"getParameters"}, "argument body is missing");
    row("argument of another kind", call + QStringList{"getParameters", "[1]"},
        "expected a JSON object, got \"[1]\"");
    row("negative number as an argument", call + QStringList{"getParameters", "-5"}, "got \"-5\"");
    row("argument too many", call + QStringList{"getAllChipType", "1"}, "unexpected argument \"1\"");
    row("missing file", call + QStringList{"getParameters", "@/does/not/exist"}, "/does/not/exist");
    row("no device", {"call", "getAllChipType"}, "--device");
    row("no address", {"--device", "wall=", "call", "getAllChipType"}, "NAME=ADDRESS");
    row("no name", {"--device", "=127.0.0.1:1", "call", "getAllChipType"}, "NAME=ADDRESS");
    row("two wrong devices", {"--device", "first=", "--device", "second=", "call", "getAllChipType"},
        "not \"first=\"");
    row("bad address", {"--device", "wall=ftp://x", "call", "getAllChipType"},
        "invalid device wall; use HOST[:PORT]");
    row("device twice", {"--device", "a=h:1", "--device", "a=h:2", "call", "getAllChipType"}, "twice");
    row("unknown login", call + QStringList{"getAllChipType", "--login", "guess"}, "--login");
    row("login without user", call + QStringList{"getAllChipType", "--login", "basic"}, "needs --user");
    row("user with a colon", call + QStringList{"getAllChipType", "--login", "basic", "--user", "a:b"},
        "must not contain ':'");
    row("pinned key of another kind", call + QStringList{"getAllChipType", "--pinned-key", "md5//x"},
        "sha256//BASE64");
    row("pinned key without TLS", call + QStringList{"getAllChipType", "--pinned-key", "sha256//x"},
        "--ca-file and --pinned-key need an address that begins with https://, not \"127.0.0.1:1\"");
    row("token with user", call + QStringList{"getAllChipType", "--login", "bearer", "--user", "x"},
        "takes no --user");
    row("user without login", call + QStringList{"getAllChipType", "--user", "x"}, "need --login");
    row("secret variable not set",
        call + QStringList{"getAllChipType", "--login", "bearer", "--secret-env", "TESSELCTL_TEST_NOT_SET"},
        "TESSELCTL_TEST_NOT_SET is not set");
    row("count of nothing", {"--device", "h:1", "watch", "--count", "0"},
        "--count: expected a whole number from 1, got \"0\"");
    row("count below nothing", {"--device", "h:1", "watch", "--count", "-5"},
        "--count: expected a whole number from 1, got \"-5\"");
    row("seconds beyond the limit", {"--device", "h:1", "watch", "--seconds", "1000001"},
        "--seconds: expected a whole number from 1 to 1000000, got \"1000001\"");
    row("time that is no number", {"--device", "h:1", "monitor", "--interval", "soon"},
        "--interval: expected a number from 0.1 to 86400, got \"soon\"");
    row("number that is none", {"firmware", "download", "f", "--id", "3", "--type", "x"},
        "--type: expected a whole number, got \"x\"");
    row("watch without device", {"watch"}, "--device");
}

void TestTesselctl::aWrongCommandLineEndsWithTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, told);
    const Run run = ::run(arguments);
    QCOMPARE(run.code, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(told), run.err);
}

void TestTesselctl::wrongArgumentsSendNothing()
{
    for (const char* argument : {"[1]", "word", "{}x"}) {
        QCOMPARE(run({"--device", address(), "call", "getParameters", argument}).code, 2);
    }
    QCOMPARE(m_simulator->requestCount(), quint64(0));
}

void TestTesselctl::aCallPrintsATable()
{
    const Run run = ::run({"--device", address(), "call", "getRowDecodeType"});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err, QByteArray());
    const QList<QByteArray> lines = run.out.split('\n');
    QCOMPARE(lines.first().simplified(), QByteArray("id name rows"));
    QCOMPARE(lines.size(), 4); // the last one empty
    QCOMPARE(m_simulator->requestCount(), quint64(1));
}

void TestTesselctl::aCallPrintsJson()
{
    const Run run = ::run({"--device", address(), "call", "Capability::getAllChipType", "--json"});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err, QByteArray());
    const QJsonArray expected = QJsonDocument::fromJson("{\"data\":" + m_simulator->value(chipPath) + "}")
                                    .object()
                                    .value("data")
                                    .toArray();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(run.json().array(), expected);
}

void TestTesselctl::globalOptionsStandBeforeOrBehindTheCommand()
{
    const QByteArray before = run({"--json", "--device", address(), "call", "getAllChipType"}).out;
    const QByteArray behind = run({"call", "getAllChipType", "--device", address(), "--json"}).out;
    QVERIFY(!before.isEmpty());
    QCOMPARE(before, behind);
}

void TestTesselctl::aBodyIsSentAsGiven_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("positional") << R"({"b":[1,{"c":2}],"a":9007199254740993})" << QByteArray()
                                << QByteArray(R"({"a":9007199254740993,"b":[1,{"c":2}]})");
    QTest::newRow("named") << R"(body={"a":1})" << QByteArray() << QByteArray(R"({"a":1})");
    QTest::newRow("standard input") << "-" << QByteArray("{\"a\": \"x\"}\n") << QByteArray(R"({"a":"x"})");
    QTest::newRow("named standard input") << "body=-" << QByteArray("{}") << QByteArray("{}");
}

void TestTesselctl::aBodyIsSentAsGiven()
{
    QFETCH(QString, argument);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, body);
    const Run run = ::run({"--device", address(), "call", "getParameters", argument}, input);
    QVERIFY2(run.code == 0, run.err);
    QCOMPARE(m_simulator->requests().size(), 1);
    QCOMPARE(m_simulator->requests().first().body, body);
    QCOMPARE(m_simulator->requests().first().method, QByteArray("PUT"));
}

void TestTesselctl::aFormIsSentInPartsOfTheirKind()
{
    const QTemporaryDir directory;
    QFile image(directory.filePath("picture.png"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write("PNG\r\n\xff");
    image.close();
    const Run run =
        ::run({"--device", address(), "call", "setSinglePrestoreImage", "id=3",
               QStringLiteral(R"(parts={"image":"@%1","name":"@@north","cabinets":["1",2],"gray":true})")
                   .arg(image.fileName())});
    QVERIFY2(run.code == 0, run.err);
    QCOMPARE(m_simulator->requests().size(), 1);
    const auto request = m_simulator->requests().first();
    QCOMPARE(request.path, QString("/api/v1/device/cabinet/3/prestoreimage/image"));
    QVERIFY2(request.body.contains("name=\"image\"; filename=\"picture.png\""), request.body);
    QVERIFY2(request.body.contains("\r\n\r\nPNG\r\n\xff\r\n--"), request.body);
    QVERIFY2(request.body.contains("\r\n\r\n@north\r\n--"), request.body);
    QVERIFY2(request.body.contains("\r\n\r\n[\"1\",2]\r\n--"), request.body);
    QVERIFY2(request.body.contains("\r\n\r\ntrue\r\n--"), request.body);
}

void TestTesselctl::anImageThatCannotBeReadSendsNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("missing") << "nothing" << QByteArray("No such file or directory");
    QTest::newRow("a directory") << "." << QByteArray("is a directory");
    QTest::newRow("a pipe that nobody fills") << "pipe" << QByteArray("not a regular file");
    QTest::newRow("a socket") << "socket" << QByteArray("not a regular file");
    QTest::newRow("forbidden") << "forbidden" << QByteArray("Permission denied");
}

void TestTesselctl::anImageThatCannotBeReadSendsNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, reason);
    if (name == "forbidden" && ::geteuid() == 0) {
        QSKIP("nothing is forbidden to root");
    }
    const QTemporaryDir directory;
    QCOMPARE(::mkfifo(qPrintable(directory.filePath("pipe")), 0600), 0);
    QCOMPARE(::mknod(qPrintable(directory.filePath("socket")), S_IFSOCK | 0600, 0), 0);
    QFile forbidden(directory.filePath("forbidden"));
    QVERIFY(forbidden.open(QIODevice::WriteOnly) && forbidden.setPermissions({}));
    const QString path = directory.filePath(name);
    const QStringList calls[] = {
        {"call", "setSinglePrestoreImage", "id=3", QStringLiteral(R"(parts={"image":"@%1"})").arg(path)},
        {"call", "putDeviceImage", QStringLiteral(R"(parts={"image":"@%1"})").arg(path)},
        {"firmware", "update", path}};
    for (const QStringList& call : calls) {
        const Run run = ::run(QStringList{"--device", address()} + call);
        QCOMPARE(run.code, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains(path.toUtf8() + ": " + reason), run.err);
    }
    QCOMPARE(m_simulator->requestCount(), quint64(0));
}

void TestTesselctl::anOperationThatDoesNotWaitIsWaitedFor()
{
    const Run run = ::run({"--trace", "--device", address(), "call", "setCabSingleBrightness", "1", "{}"});
    QVERIFY2(run.code == 0, run.err);
    QVERIFY2(run.err.contains("PUT  /api/v1/device/cabinet/1/brightness  200"), run.err);
    QCOMPARE(m_simulator->requestCount(), quint64(1));
}

void TestTesselctl::theFailureOfAnOperationThatDoesNotWaitIsTold()
{
    const Run gone = run({"--device", closedAddress(), "call", "setCabSingleBrightness", "1", "{}"});
    QCOMPARE(gone.code, 3);
    QCOMPARE(gone.out, QByteArray());

    Fault refusal;
    refusal.path = "/api/v1/device/cabinet/1/brightness";
    refusal.status = 200;
    refusal.code = 7;
    m_simulator->addFault(refusal);
    QCOMPARE(run({"--device", address(), "call", "setCabSingleBrightness", "1", "{}"}).code, 5);
}

void TestTesselctl::screensAreAddressedInTheDevicesProtocol_data()
{
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<QString>("path");
    QTest::newRow("one screen") << Protocol::SingleScreen << "/api/v1/device/screen";
    QTest::newRow("several screens") << Protocol::MultiScreen << "/api/v1/screen";
}

void TestTesselctl::screensAreAddressedInTheDevicesProtocol()
{
    QFETCH(Protocol, protocol);
    QFETCH(QString, path);
    Tessel::Simulator::Options options;
    options.protocol = protocol;
    Simulator device(options);
    QVERIFY(device.start());
    const Run run = ::run({"--trace", "--device", device.address(), "call", "getScreens", "true"});
    QVERIFY2(run.code == 0, run.err);
    const QList<QByteArray> lines = run.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains("GET  /api/protocol/version"), run.err);
    QVERIFY2(lines[1].contains(" " + path.toUtf8() + "?"), run.err);
}

void TestTesselctl::anOverloadIsPickedByItsNumber()
{
    const Run silent = run({"--device", address(), "call", "HWInfo::getHWInfo#1", "true"});
    QCOMPARE(silent.out, QByteArray("ok\n"));
    const Run telling = run({"--device", address(), "call", "HWInfo::getHWInfo#2", "true"});
    QVERIFY2(telling.out.contains("customName"), telling.out);
    const Run none = run({"--device", address(), "call", "HWInfo::getHWInfo#3", "true"});
    QCOMPARE(none.code, 2);
    QVERIFY2(none.err.contains("has no overload 3"), none.err);
}

void TestTesselctl::coefficientsAreReadAsBlocks()
{
    const QStringList call{"--device", address(), "call", "uploadCoefficient#3", "ids=1,2"};
    const Run sent = run(call + QStringList{R"(body=[{"rect":[0,0,2,2],"data":"AAEC"}])"});
    QVERIFY2(sent.code == 0, sent.err);
    QCOMPARE(m_simulator->requestCount(), quint64(1));
    QCOMPARE(run(call + QStringList{R"(body=[{"rect":[0,0,2],"data":"AAEC"}])"}).code, 2);
    QCOMPARE(m_simulator->requestCount(), quint64(1));
}

void TestTesselctl::aPackageThatAnOperationFillsIsSent()
{
    const Run run =
        ::run({"--device", address(), "call", "getsaveCabinetsCoeffcient", R"({"cabinetIds":[1]})"});
    QVERIFY2(run.code == 0, run.err);
    QCOMPARE(m_simulator->requests().size(), 1);
    QCOMPARE(m_simulator->requests().first().method, QByteArray("PUT"));
    QCOMPARE(m_simulator->requests().first().body, QByteArray(R"({"cabinetIds":[1]})"));
}

void TestTesselctl::aCallbackIsWaitedFor()
{
    const Run run = ::run({"--json", "--device", address(), "call", "getMonitorData"});
    QVERIFY2(run.code == 0, run.err);
    QVERIFY(run.json().object().contains("fanSpeed"));
}

void TestTesselctl::aSignalEndsACall_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("code");
    const QString protocol = "/api/protocol/version";
    QTest::newRow("SIGINT") << "getAllChipType" << chipPath << SIGINT << 130;
    QTest::newRow("SIGTERM") << "getAllChipType" << chipPath << SIGTERM << 143;
    QTest::newRow("one that does not wait")
        << "setCabSingleBrightness 1 {}" << QString("/api/v1/device/cabinet/1/brightness") << SIGINT << 130;
    QTest::newRow("a promise") << "getHWInfo2" << QString("/api/v1/device/hw") << SIGINT << 130;
    QTest::newRow("while the protocol is asked for") << "getScreens true" << protocol << SIGINT << 130;
}

void TestTesselctl::aSignalEndsACall()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(int, signal);
    QFETCH(int, code);
    Fault stall;
    stall.path = path;
    stall.cut = Fault::Cut::Stall;
    stall.times = -1;
    m_simulator->addFault(stall);
    Simulator other;
    QVERIFY(other.start());
    Program program(QStringList{"--json", "--parallel", "1", "--device", "wall=" + address(), "--device",
                                "other=" + other.address(), "call"} +
                    operation.split(' '));
    QTRY_COMPARE_WITH_TIMEOUT(m_simulator->requestsInFlight(), 1, 30000);
    program.send(signal);
    const Run run = program.finish();
    QCOMPARE(run.code, code);
    QCOMPARE(run.err, QByteArray("tesselctl: wall: interrupted\ntesselctl: other: interrupted\n"
                                 "interrupted: 0 of 2 devices done\n"));
    QCOMPARE(run.json().object(), (QJsonObject{{"wall", QJsonValue()}, {"other", QJsonValue()}}));
    QCOMPARE(other.requestCount(), quint64(0));
}

void TestTesselctl::aClosedPortEndsWithThree()
{
    const Run run = ::run({"--device", "wall=" + closedAddress(), "call", "getAllChipType"});
    QCOMPARE(run.code, 3);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith("tesselctl: wall: "), run.err);
    QCOMPARE(run.err.count('\n'), 1);
}

void TestTesselctl::aBrokenReplyEndsWithThree()
{
    Fault cut = fault(0, 0);
    cut.cut = Fault::Cut::Truncate;
    cut.times = -1;
    m_simulator->addFault(cut);
    const Run run = ::run({"--device", address(), "call", "getAllChipType"});
    QCOMPARE(run.code, 3);
    QCOMPARE(run.out, QByteArray());
}

void TestTesselctl::silenceEndsWithFour()
{
    Fault stall;
    stall.path = "/api/v1/device/hw/updateprogress"; // its limit is the shortest one
    stall.cut = Fault::Cut::Stall;
    stall.times = -1;
    m_simulator->addFault(stall);
    const Run run = ::run({"--device", address(), "call", "getHWInfoUpdateProgress"});
    QCOMPARE(run.code, 4);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains("ms"), run.err);
}

void TestTesselctl::anHttpErrorEndsWithFive()
{
    m_simulator->addFault(fault(503, 9));
    const Run run = ::run({"--device", address(), "call", "getAllChipType"});
    QCOMPARE(run.code, 5);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains("HTTP status 503"), run.err);
}

void TestTesselctl::aDeviceCodeEndsWithFiveAndStillPrints()
{
    Fault refusal = fault(200, 7);
    refusal.body = R"({"code":7,"message":"busy","data":[{"id":1}]})";
    m_simulator->addFault(refusal);
    const Run run = ::run({"--device", address(), "call", "getAllChipType", "--json"});
    QCOMPARE(run.code, 5);
    QVERIFY2(run.err.contains("code 7, \"busy\""), run.err);
    QCOMPARE(run.json().array().size(), 1);
}

void TestTesselctl::severalDevicesAreLabelled()
{
    Simulator other;
    QVERIFY(other.start());
    const Run run = ::run(
        {"--device", "left=" + address(), "--device", "right=" + other.address(), "call", "getAllChipType"});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.startsWith("left:\n"), run.out);
    QVERIFY2(run.out.contains("\nright:\n"), run.out);
    QCOMPARE(m_simulator->requestCount(), quint64(1));
    QCOMPARE(other.requestCount(), quint64(1));
}

void TestTesselctl::severalDevicesInJsonAreOneObject()
{
    Simulator other;
    QVERIFY(other.start());
    const Run run = ::run({"--json", "--device", "left=" + address(), "--device", "right=" + other.address(),
                           "call", "getAllChipType"});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.json().object().keys(), QStringList({"left", "right"}));
    QVERIFY(run.json().object().value("left").isArray());
}

void TestTesselctl::oneFailingDeviceDoesNotStopTheOthers()
{
    const Run run = ::run({"--json", "--device", "gone=" + closedAddress(), "--device", "here=" + address(),
                           "call", "getAllChipType"});
    QCOMPARE(run.code, 3);
    QVERIFY(run.json().object().value("gone").isNull());
    QVERIFY(run.json().object().value("here").isArray());
    QVERIFY2(run.err.contains("gone: "), run.err);
}

void TestTesselctl::theTraceTellsExchangesOnStandardError()
{
    const Run run = ::run({"--trace", "--device", "wall=" + address(), "call", "getParameters", "{}"});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err.count('\n'), 1);
    const QRegularExpression line(
        R"(^wall  PUT  /api/v1/device/cabinet/selftest/read  200  \d+ ms  2 B sent  \d+ B received\n$)");
    QVERIFY2(line.match(run.err).hasMatch(), run.err);
    QVERIFY(!run.out.contains("PUT"));
}

void TestTesselctl::secretsStayOutOfAllOutput_data()
{
    QTest::addColumn<QStringList>("login");
    QTest::addColumn<bool>("reachable");
    for (const bool reachable : {true, false}) {
        QTest::addRow("token from a variable, %d", reachable)
            << QStringList{"--login", "bearer", "--secret-env", "TESSELCTL_TEST_SECRET"} << reachable;
        QTest::addRow("password from a file, %d", reachable)
            << QStringList{"--login", "basic", "--user", "me", "--secret-file", "FILE"} << reachable;
        QTest::addRow("digest, %d", reachable)
            << QStringList{"--login", "digest", "--user", "me", "--secret-file", "FILE"} << reachable;
    }
}

void TestTesselctl::secretsStayOutOfAllOutput()
{
    QFETCH(QStringList, login);
    QFETCH(bool, reachable);
    const QTemporaryDir directory;
    QFile file(directory.filePath("secret"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hunter2-secret\nsecond line\n");
    file.close();
    login.replaceInStrings("FILE", file.fileName());
    const QString device = "wall=" + (reachable ? address() : closedAddress());
    const Run run = ::run(QStringList{"--trace", "--device", device, "call", "getAllChipType"} + login, {},
                          {"TESSELCTL_TEST_SECRET=hunter2-secret", "QT_LOGGING_RULES=tessel.*=true"});
    QCOMPARE(run.code, reachable ? 0 : 3);
    QVERIFY(!run.err.isEmpty());
    for (const QByteArray& secret : {QByteArray("hunter2"), QByteArray("me:hunter2-secret").toBase64()}) {
        QVERIFY2(!run.out.contains(secret), run.out);
        QVERIFY2(!run.err.contains(secret), run.err);
    }
}

void TestTesselctl::aLoginInAnAddressIsRefusedUnseen()
{
    const Run run =
        ::run({"--trace", "--device", "wall=http://me:hunter2@127.0.0.1:1", "call", "getAllChipType"});
    QCOMPARE(run.code, 2);
    QVERIFY2(run.err.contains("--login"), run.err);
    QVERIFY2(!run.err.contains("hunter2"), run.err);
}

void TestTesselctl::controlCharactersOfADeviceDoNotReachTheTerminal()
{
    Fault hostile = fault(200, 0);
    hostile.body =
        "{\"code\":1,\"message\":\"\\u001b[2J\",\"data\":[{\"\\u001b]0;x\\u0007\":\"\\u009b31m\\u007f\"}]}";
    hostile.times = -1;
    m_simulator->addFault(hostile);
    for (const char* style : {"--json", "--trace"}) {
        const Run run = ::run({"--device", address(), "call", "getAllChipType", style});
        QCOMPARE(run.code, 5);
        for (const QChar character : QString::fromUtf8(run.out + run.err)) {
            QVERIFY2(character == '\n' || character.category() != QChar::Other_Control, run.out + run.err);
        }
    }
}

void TestTesselctl::aReaderThatLeavesEndsItQuietly()
{
    QProcess reader;
    QProcess program;
    program.setStandardOutputProcess(&reader);
    reader.start("true", QStringList());
    QVERIFY(reader.waitForFinished());
    program.start(TESSELCTL_PROGRAM, {"routes"});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

void TestTesselctl::aFullDiskIsTold()
{
    if (!QFile::exists("/dev/full")) {
        QSKIP("no /dev/full");
    }
    QProcess program;
    program.setStandardOutputFile("/dev/full");
    program.start(TESSELCTL_PROGRAM, {"routes"});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(program.readAllStandardError().contains("standard output"));
}

void TestTesselctl::routesAreListed()
{
    const Run all = run({"routes"});
    QCOMPARE(all.code, 0);
    QVERIFY(all.out.count('\n') > 400);

    const Run some = run({"routes", "selfTEST_cabread"});
    QCOMPARE(some.out, QByteArray("SelfTest_CabReadPara  /api/v1/device/cabinet/selftest/read\n"));

    const Run json = run({"routes", "--json", "selftest/"});
    QCOMPARE(json.code, 0);
    QCOMPARE(json.json().array().size(), 3);
    QCOMPARE(json.json().array().first().toObject().keys(), QStringList({"key", "path"}));

    const Run none = run({"routes", "nothing like this"});
    QCOMPARE(none.code, 0);
    QCOMPARE(none.out, QByteArray());
    QVERIFY(!none.err.isEmpty());
}

void TestTesselctl::operationsAreListedWithWhatTheySend()
{
    const Run text = run({"ops", "debuginfo::getparameters"});
    QCOMPARE(text.code, 0);
    QCOMPARE(text.out, QByteArray("DebugInfo::getParameters body={...}  ->  result\n"
                                  "    PUT /api/v1/device/cabinet/selftest/read\n"));
    const Run byPath = run({"ops", "selftest/read"});
    QCOMPARE(byPath.out, text.out);
    const Run none = run({"ops", "no such thing"});
    QCOMPARE(none.out, QByteArray());
    QVERIFY2(none.err.contains("no operation matches"), none.err);
}

void TestTesselctl::operationsWithoutEffectAreListedOnlyWithAll_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("mark");
    QTest::newRow("no route") << "HWInfo::putHWInfoAutoBack"
                              << QByteArray("  (no route)\n    PUT (no path)\n");
    QTest::newRow("does nothing") << "ScreenInfo::getFineGray"
                                  << QByteArray("  (does nothing)\n    sends nothing\n");
}

void TestTesselctl::operationsWithoutEffectAreListedOnlyWithAll()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, mark);
    QCOMPARE(run({"ops", name}).out, QByteArray());
    QCOMPARE(run({"ops", "--json", name}).json().array().size(), 0);
    const QByteArray all = run({"ops", "--all", name}).out;
    QVERIFY2(all.startsWith(name.toUtf8()) && all.endsWith(mark), all);
    const QJsonArray array = run({"ops", "--all", "--json", name}).json().array();
    QCOMPARE(array.size(), 1);
    const QString reason = array.first().toObject().value("withoutEffect").toString();
    QVERIFY2(mark.contains("(" + reason.toUtf8() + ")"), qPrintable(reason));
}

void TestTesselctl::operationsAreListedWithTheirReference()
{
    const QByteArray reference = "    Reads the parameters that body selects. The request is a PUT.\n"
                                 "    PUT /api/v1/device/cabinet/selftest/read\n"
                                 "        limit   10 s\n"
                                 "        waits   yes\n";
    const QByteArray listed = run({"ops", "-v", "DebugInfo::getParameters"}).out;
    QVERIFY2(listed.startsWith("DebugInfo::getParameters body={...}  ->  result\n" + reference), listed);
    const Run help = run({"call", "getParameters", "--help"});
    QCOMPARE(help.code, 0);
    QVERIFY2(
        help.out.startsWith(
            "tesselctl --device DEVICE call DebugInfo::getParameters body={...}  ->  result\n" + reference),
        help.out);

    const QJsonArray json = run({"ops", "-v", "--json", "DebugInfo::getParameters"}).json().array();
    QCOMPARE(json.size(), 1);
    const QJsonObject object = json.first().toObject().value("reference").toObject();
    const QJsonObject request = object.value("requests").toArray().first().toObject();
    QCOMPARE(request.value("timeLimit").toInt(), 10000);
}

void TestTesselctl::theHelpOfACallHasAllOverloadsOrTheOneNamed()
{
    const QByteArray both = run({"call", "getHWInfo", "--help"}).out;
    QVERIFY2(both.contains("HWInfo::getHWInfo#1 ") && both.contains("HWInfo::getHWInfo#2 "), both);
    const QByteArray second = run({"call", "getHWInfo#2", "--help"}).out;
    QVERIFY2(!second.contains("call HWInfo::getHWInfo#1 ") && second.contains("call HWInfo::getHWInfo#2 "),
             second);
    // Without an operation, and with one that does not exist, the help is that of the command.
    const QByteArray command = run({"call", "--help"}).out;
    QVERIFY2(command.contains("Usage: tesselctl call"), command);
    QCOMPARE(run({"call", "getNothing", "--help"}).out, command);
}

void TestTesselctl::operationsAreListedForBothProtocols()
{
    const Run run = ::run({"ops", "ScreenInfo::getBrightness id"});
    QVERIFY2(run.out.contains("GET /api/v1/device/screen/{id}/brightness  (single-screen protocol)\n"),
             run.out);
    QVERIFY2(run.out.contains("GET /api/v1/screen/brightness  (multi-screen protocol)\n"), run.out);
}

void TestTesselctl::outputsOfAnotherKindThanTheBodySaySo()
{
    const auto sources = [](const char* filter) {
        QStringList found;
        for (const QJsonValue& operation : run({"ops", "--json", filter}).json().array()) {
            for (const QJsonValue& parameter : operation.toObject().value("parameters").toArray()) {
                const QString source = parameter.toObject().value("source").toString();
                if (!source.isEmpty()) {
                    found << parameter.toObject().value("name").toString() + ": " + source;
                }
            }
        }
        return found;
    };
    QCOMPARE(sources("getScreenCorrectNicc"), QStringList{"status: HTTP status"});
    QCOMPARE(sources("setCheckerBoardImage#2"), QStringList{"headers: response headers"});
}

void TestTesselctl::overloadsAreListedWithTheirNumbers()
{
    const QByteArray out = run({"ops", "HWInfo::getHWInfo#"}).out;
    QVERIFY2(out.startsWith("HWInfo::getHWInfo#1 force=true|false\n"), out);
    QVERIFY2(out.contains("\nHWInfo::getHWInfo#2 force=true|false  ->  result\n"), out);
}

void TestTesselctl::operationsAreListedAsJson()
{
    const Run run = ::run({"ops", "--json"});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.json().array().size() > 500);
    const QJsonArray one = ::run({"ops", "--json", "DebugInfo::getParameters"}).json().array();
    QCOMPARE(one.size(), 1);
    const QJsonObject object = one.first().toObject();
    QCOMPARE(object.value("operation").toString(), QString("DebugInfo::getParameters"));
    const QJsonArray parameters = object.value("parameters").toArray();
    QCOMPARE(parameters.size(), 3);
    QCOMPARE(parameters[1].toObject(),
             (QJsonObject{{"name", "body"}, {"type", "{...}"}, {"direction", "in"}}));
    const QJsonObject request{{"verb", "PUT"}, {"path", "/api/v1/device/cabinet/selftest/read"}};
    QCOMPARE(object.value("single-screen").toArray(), QJsonArray{request});
    QCOMPARE(object.value("multi-screen").toArray(), QJsonArray{request});
}

void TestTesselctl::watchPrintsPushedEvents()
{
    Program program({"--device", "wall=" + address(), "watch", "--count", "2"});
    QVERIFY(m_simulator->waitForEventStreams(1, 30000));
    m_simulator->pushEvent(R"({"dataType":"change","changeTag":"nothing"})");
    m_simulator->pushEvent("{\"name\":\"\xc2\x9b[2J\"}");
    const Run run = program.finish();
    QCOMPARE(run.code, 0);
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QByteArray& line) { return line.contains("  wall  connection "); }),
                lines.end());
    QCOMPARE(lines.size(), 3);
    const QRegularExpression time(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}  )");
    for (const QByteArray& line : lines) {
        QVERIFY2(time.match(line).hasMatch(), line);
    }
    QVERIFY2(lines[0].endsWith("  -  devices: wall"), lines[0]);
    QVERIFY2(lines[1].endsWith(R"(  wall  {"dataType":"change","changeTag":"nothing"})"), lines[1]);
    QVERIFY2(lines[2].endsWith(R"(  wall  {"name":"\u009b[2J"})"), lines[2]);
    QVERIFY2(run.err.contains("tesselctl: wall: streaming\n"), run.err);
}

void TestTesselctl::watchPrintsJsonLines()
{
    Program program({"--device", "wall=" + address(), "watch", "--json", "--count", "2"});
    QVERIFY(m_simulator->waitForEventStreams(1, 30000));
    m_simulator->pushEvent(R"({"a":[1,{"b":9007199254740993}]})");
    m_simulator->pushEvent(R"("a text")");
    const Run run = program.finish();
    QCOMPARE(run.code, 0);
    QList<QJsonObject> events;
    for (const QByteArray& line : run.out.trimmed().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        QCOMPARE(object.keys(), QStringList({"device", "kind", "payload", "time"}));
        if (object.value("kind") == "event") {
            events << object;
        }
    }
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[0].value("device").toString(), QString("wall"));
    QVERIFY(events[0].value("payload").toObject().value("a").isArray());
    QVERIFY(run.out.contains("9007199254740993"));
    QCOMPARE(events[1].value("payload").toString(), QString("a text"));
}

void TestTesselctl::watchPrintsTheSignalsOfOperators()
{
    Program program({"--device", "wall=" + address(), "watch"});
    QVERIFY(m_simulator->waitForEventStreams(1, 30000));
    m_simulator->pushEvent(R"({"dataType":"customNameChange","name":"North"})");
    m_simulator->pushEvent(R"({"dataType":"change","changeTag":"hwInfo"})");
    QTRY_VERIFY_WITH_TIMEOUT(program.printed("  -  HWInfo::signal_sendDataChanged"), 30000);
    const QByteArray out = program.out();
    const int event = out.indexOf(R"(  wall  {"dataType":"customNameChange","name":"North"})");
    const int signal = out.indexOf("  wall  HWInfo::signal_customNameChanged  {\"name\":\"North\"}\n");
    QVERIFY2(event >= 0 && signal > event, out);
}

void TestTesselctl::watchPrintsSignalsAsJson()
{
    Program program({"--json", "--device", "wall=" + address(), "watch"});
    QVERIFY(m_simulator->waitForEventStreams(1, 30000));
    m_simulator->pushEvent(R"({"dataType":"customNameChange","name":"North"})");
    QTRY_VERIFY_WITH_TIMEOUT(program.printed("signal_customNameChanged"), 30000);
    QJsonObject caught;
    for (const QByteArray& line : program.out().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value("signal").toString() == "HWInfo::signal_customNameChanged") {
            caught = object;
        }
    }
    QCOMPARE(caught.value("kind").toString(), QString("signal"));
    QCOMPARE(caught.value("device").toString(), QString("wall"));
    QCOMPARE(caught.value("payload").toObject(), (QJsonObject{{"name", "North"}}));
    QVERIFY(caught.contains("time"));
}

void TestTesselctl::watchEndsOnASignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void TestTesselctl::watchEndsOnASignal()
{
    QFETCH(int, signal);
    Program program({"--device", address(), "watch"});
    QVERIFY(m_simulator->waitForEventStreams(1, 30000));
    program.send(signal);
    QCOMPARE(program.finish().code, 0);
}

void TestTesselctl::watchEndsAfterItsTime()
{
    QCOMPARE(run({"--device", closedAddress(), "watch", "--seconds", "1"}).code, 0);
}

void TestTesselctl::watchPrintsOnlyWhatIsAskedFor_data()
{
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("nothing") << QStringList() << QStringList{"connection", "devices", "event", "signal"};
    QTest::newRow("events") << QStringList{"--kind", "event"} << QStringList{"event"};
    QTest::newRow("two kinds") << QStringList{"--kind", "event,connection"}
                               << QStringList{"connection", "event"};
    QTest::newRow("operator") << QStringList{"--operator", "HWInfo"} << QStringList{"signal"};
    QTest::newRow("other operator") << QStringList{"--operator", "InputInfo"} << QStringList();
    QTest::newRow("signal") << QStringList{"--signal", "signal_sendDataChanged"} << QStringList{"signal"};
    QTest::newRow("operator and kind")
        << QStringList{"--operator", "HWInfo", "--kind", "event,signal"} << QStringList{"event", "signal"};
}

void TestTesselctl::watchPrintsOnlyWhatIsAskedFor()
{
    QFETCH(QStringList, filter);
    QFETCH(QStringList, printed);
    Program program(QStringList{"--device", "wall=" + address(), "--json", "watch", "--count", "2"} + filter);
    QVERIFY(m_simulator->waitForEventStreams(1, 30000));
    const quint64 before = m_simulator->requestCount("/api/v1/device/hw");
    m_simulator->pushEvent(R"({"dataType":"change","changeTag":"hwInfo"})");
    // The signal comes with what is read because of the event.
    QTRY_VERIFY_WITH_TIMEOUT(m_simulator->requestCount("/api/v1/device/hw") > before, 30000);
    if (printed.contains("signal")) {
        QTRY_VERIFY_WITH_TIMEOUT(program.printed("HWInfo::signal_sendDataChanged"), 30000);
    }
    m_simulator->pushEvent(R"({"a":1})");
    const Run ran = program.finish();
    QCOMPARE(ran.code, 0);
    QStringList kinds;
    const QByteArray lines = (program.out() + ran.out).trimmed();
    for (const QByteArray& line : lines.split('\n')) {
        const QString kind = QJsonDocument::fromJson(line).object().value("kind").toString();
        if (!kind.isEmpty()) {
            kinds << kind;
        }
    }
    kinds.removeDuplicates();
    kinds.sort();
    QCOMPARE(kinds, printed);
}

void TestTesselctl::aMisspeltFilterIsAnError()
{
    const QStringList watch{"--device", "wall=" + address(), "watch"};
    const Run kind = run(watch + QStringList{"--kind", "evnt"});
    QCOMPARE(kind.code, 2);
    QVERIFY2(kind.err.contains("unknown kind \"evnt\"; did you mean event?"), kind.err);
    QVERIFY(run(watch + QStringList{"--operator", "HwInof"}).err.contains("did you mean HWInfo"));
    QVERIFY(
        run(watch + QStringList{"--signal", "signal_sendDatChanged"}).err.contains("signal_sendDataChanged"));
    QCOMPARE(m_simulator->requestCount(), quint64(0));
}

void TestTesselctl::watchRunsACommandForEachChange()
{
    const QTemporaryDir folder;
    const QString file = folder.filePath("changes");
    Program program({"--device", "wall=" + address(), "watch", "--kind", "event", "--count", "3", "--exec",
                     "(printf '%s %s ' \"$TESSEL_KIND\" \"$TESSEL_DEVICE\"; cat) >> " + file});
    QVERIFY(m_simulator->waitForEventStreams(1, 30000));
    for (const char* event : {R"({"a":1})", R"({"a":[2]})", R"("three")"}) {
        m_simulator->pushEvent(event);
    }
    const Run ran = program.finish();
    QVERIFY2(ran.code == 0, ran.err);
    QFile changes(file);
    QVERIFY(changes.open(QIODevice::ReadOnly));
    QCOMPARE(changes.readAll(),
             QByteArray("event wall {\"a\":1}\nevent wall {\"a\":[2]}\nevent wall \"three\"\n"));
}

void TestTesselctl::aCommandOfWatchDoesNotGetTheSecret()
{
    Program program({"--device", "wall=" + address(), "--login", "bearer", "--secret-env", "WALL_TOKEN",
                     "watch", "--kind", "event", "--count", "1", "--exec", "env"},
                    {"WALL_TOKEN=hunter2"});
    QVERIFY(m_simulator->waitForEventStreams(1, 30000));
    m_simulator->pushEvent("{}");
    const Run ran = program.finish();
    QVERIFY2(ran.code == 0, ran.err);
    QVERIFY2(ran.out.contains("TESSEL_DEVICE=wall\n"), ran.out);
    QVERIFY(!ran.out.contains("hunter2") && !ran.err.contains("hunter2"));
}

void TestTesselctl::aCommandOfWatchThatFailsIsTold()
{
    Program program(
        {"--device", "wall=" + address(), "watch", "--kind", "event", "--count", "1", "--exec", "exit 7"});
    QVERIFY(m_simulator->waitForEventStreams(1, 30000));
    m_simulator->pushEvent("{}");
    const Run ran = program.finish();
    QCOMPARE(ran.code, 0);
    QVERIFY2(ran.err.contains("--exec: the command failed with exit code 7"), ran.err);
}

void TestTesselctl::theDemoSucceedsWithoutColour()
{
    const Run run = ::run({"demo"});
    QVERIFY2(run.code == 0, run.err);
    QVERIFY(!run.out.contains('\x1b'));
    for (const char* part :
         {"initManager", "/api/v1/device/capability/chips", "/api/v1/device/cabinet/selftest/read",
          "single-screen protocol, screens: 1\n", "multi-screen protocol, screens: 1, 2\n",
          "/api/v1/device/hw  200", "no request: the cache answered", "pushed",
          "info[\"customName\"] is \"North stand\"", "/api/v1/device/screen/1/brightness  200",
          "/api/v1/screen/brightness  200", "All steps succeeded"}) {
        QVERIFY2(run.out.contains(part), part);
    }
}

QTEST_GUILESS_MAIN(TestTesselctl)
#include "tst_tesselctl.moc"
