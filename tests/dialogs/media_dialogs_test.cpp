// The media dialog, the chart's dataset dialog and the dashboard forms: the
// exact server calls of each confirmed dialog and none when cancelled,
// uploads that reach the server byte for byte, the archive's logging flag,
// the chart content format and the dashboard designer's start.
#include "dialogs/add_media.h"
#include "dialogs/add_media_chart.h"
#include "dialogs/chart_data.h"
#include "dialogs/location_frame.h"
#include "dialogs/media_dialogs.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "viewkit/platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>

#include <zlib.h>

namespace {

using json = nlohmann::json;

// Builds the six calls a confirmed add dialog sends after the create call, with an empty info and
// icon and both flags false. For example, commonSettings(7, "a.png") gives "HVT_SetName 7 a.png",
// "HVT_SetParent 7 0", "HVT_SetInfo 7 " with its trailing blank, and so on down to
// "HVT_SetDisabled 7 false".
QStringList commonSettings(int id, const QString& name, int parent = 0)
{
    const QString i = QString::number(id);
    return {"HVT_SetName " + i + " " + name, "HVT_SetParent " + i + " " + QString::number(parent),
            "HVT_SetInfo " + i + " ",        "HVT_SetIcon " + i + " ",
            "HVT_SetHidden " + i + " false", "HVT_SetDisabled " + i + " false"};
}

// Base64 as Latin-1 text: the form that HVT_SetMediaContent carries in the call log and that
// HVT_GetMediaContent returns.
QString b64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The CRC-32 of the bytes as the server's MediaCRC text is compared here: eight upper-case hex
// digits, zero-padded on the left.
QString crcText(const QByteArray& bytes)
{
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    // Field width 8, base 16 and fill '0' pad short values, and toUpper matches the case of the
    // hex letters. For example, a CRC of 0x1a2b becomes "00001A2B".
    return QStringLiteral("%1").arg(qulonglong(crc), 8, 16, QLatin1Char('0')).toUpper();
}

// One chart dataset for the expectations below. Side 0 is the left axis and 1 the right one. A
// fill of -1 is what a "clear" fill reads back as, and the stroke defaults to 0x112233.
TChartDataset row(THVTID variable, const QString& profile, int side, int stroke = 0x112233, int fill = -1)
{
    TChartDataset d;
    d.VariableID = variable;
    d.Profile = profile;
    d.Side = side;
    d.StrokeColor = stroke;
    d.FillColor = fill;
    return d;
}

} // namespace

// ---- chart content ---------------------------------------------------------

TEST(ChartData, WritesSharedAxesColoursAndTitles)
{
    TChartData chart;
    // The first two rows share profile and side, so only two axes are expected. Each dataset
    // points at its axis by index rather than repeating the profile.
    chart.Datasets = {row(11, "~Temperature", 0, 0xFF8000), row(12, "~Temperature", 0, 0x000000, 0x00FF00),
                      row(13, "~Humidity.F", 1)};
    chart.Datasets[1].Title = QStringLiteral("Küche");
    chart.Datasets[2].TimeOffset = -3600;
    const QString text = ChartDataToText(chart);
    // The written text holds the escape, yet parsing it gives back the original "Küche", as
    // checked below.
    EXPECT_TRUE(text.contains("\\u00fc")) << "non-ASCII is escaped: " << text.toStdString();
    EXPECT_TRUE(text.contains("\n  ")) << "indented";
    const json written = json::parse(text.toStdString());
    EXPECT_EQ(written["type"], "line");
    EXPECT_EQ(written["axes"], json::parse(R"([{"profile":"~Temperature","side":"left"},
                                               {"profile":"~Humidity.F","side":"right"}])"));
    // The whole object is compared, so an empty title writes no title key. A zero time offset is
    // still written, and fill -1 comes out as "clear".
    EXPECT_EQ(written["datasets"][0], json::parse(R"({"variableID":11,"timeOffset":0,"strokeColor":"#FF8000",
                                                      "fillColor":"clear","axis":0})"));
    EXPECT_EQ(written["datasets"][1]["axis"], 0);
    EXPECT_EQ(written["datasets"][1]["title"], "Küche");
    EXPECT_EQ(written["datasets"][1]["fillColor"], "#00FF00");
    EXPECT_EQ(written["datasets"][2]["axis"], 1);
    EXPECT_EQ(written["datasets"][2]["timeOffset"], -3600);

    // Read back, it is the same chart.
    TChartData read;
    // Reading maps each axis index back to the profile and side, so the datasets compare equal
    // field by field.
    ChartDataFromText(text, read);
    EXPECT_EQ(read.Type, TChartType::Line);
    EXPECT_EQ(read.Datasets, chart.Datasets);

    // A bool chart has neither axes nor axis keys.
    chart.Type = TChartType::Bool;
    // An empty profile, because a bool chart writes no axes for a profile to go in.
    chart.Datasets = {row(14, QString(), 0, 0x000000, 0xFFFFFF)};
    const json boolean = json::parse(ChartDataToText(chart).toStdString());
    EXPECT_EQ(boolean["type"], "bool");
    EXPECT_FALSE(boolean.contains("axes"));
    EXPECT_FALSE(boolean["datasets"][0].contains("axis"));
}

TEST(ChartData, ReadsOlderAndOddContent)
{
    struct Case
    {
        const char* why;
        const char* text;
        // Each case starts from Bar, so a type the reader ignores shows up as Bar unchanged.
        TChartType type; // expected (starting from Bar)
        std::vector<TChartDataset> rows;
    };
    // In the first case the top-level profile overrides the axis entry's profile and its "right"
    // side. In the second, the missing axis key selects axis 0, "top" counts as right, and
    // "#000001" reads as stroke 1.
    const Case cases[] = {
        {"a top-level profile applies to all, on the left",
         R"({"type":"line","profile":"~Watt","axes":[{"profile":"~Other","side":"right"}],
             "datasets":[{"variableID":5,"strokeColor":"#0A0B0C","fillColor":"clear","axis":0}]})",
         TChartType::Line,
         {row(5, "~Watt", 0, 0x0A0B0C)}},
        {"no axis index takes the first axis; a side other than left is right",
         R"({"type":"bool","axes":[{"profile":"~Switch","side":"top"}],
             "datasets":[{"variableID":6,"strokeColor":"#000001","fillColor":"#FFFFFF"}]})",
         TChartType::Bool,
         {row(6, "~Switch", 1, 1, 0xFFFFFF)}},
        {"an unknown type keeps the type", R"({"type":"pie","datasets":[]})", TChartType::Bar, {}},
    };
    for (const Case& c : cases) {
        TChartData data;
        data.Type = TChartType::Bar;
        ChartDataFromText(QString::fromUtf8(c.text), data);
        EXPECT_EQ(data.Type, c.type) << c.why;
        EXPECT_EQ(data.Datasets, c.rows) << c.why;
    }
    // Text that is not JSON, a JSON array where an object is expected, and an empty string must
    // each throw this exact message. Returning normally counts as a failure.
    for (const char* bad : {"not json", "[1,2]", ""}) {
        TChartData data;
        try {
            ChartDataFromText(QString::fromUtf8(bad), data);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Chart data is malformed!");
        }
    }
}

// ---- the media dialog against the demo server --------------------------------

class MediaDialogsTest : public DialogsTest
{
protected:
    // The server starts with its demo home, so the named objects used below exist before any
    // dialog runs.
    QStringList serverArguments() const override { return {"--demo"}; }

    // The first media / variable of the demo home with this name.
    THVTID named(const QString& name, THVTObjectType type) const
    {
        // The first object in the mirror's list with both this type and this name. When none
        // matches, the test fails and 0 comes back, which the callers' ASSERT_NE then stops on.
        for (THVTID id : proxy->GetObjectList())
            if (const THVTObject* o = proxy->GetObject(id); o->ObjectType == type && o->ObjectName == name)
                return id;
        ADD_FAILURE() << "no object " << name.toStdString();
        return 0;
    }

    // Holds the files the scripted file dialog picks. Each test fixture gets its own directory.
    QTemporaryDir files;
};

TEST_F(MediaDialogsTest, UploadedFilesReachTheServerByteForByte)
{
    open();
    struct Upload
    {
        THVTMediaType type;
        QString name;
        QByteArray bytes;
    };
    // 70000 random bytes, so the uploads take in zero bytes, high bytes and a body longer than a
    // trivial buffer.
    QByteArray random(70000, Qt::Uninitialized);
    for (char& c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    // The document's size is given as 20 because of the embedded NUL: 18 characters plus the \x00
    // and \xff. Without it the bytes would stop at the NUL. The sound file is "RIFF" plus 999
    // bytes, 1003 in all.
    const Upload uploads[] = {
        {mtImage, "photo.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + random},
        {mtDocument, "notes.txt", QByteArray("line one\r\nline two\x00\xff", 20)},
        {mtSound, "bell.wav", QByteArray("RIFF") + random.left(999)},
    };
    for (const Upload& u : uploads) {
        const QString path = files.filePath(u.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(u.bytes);
        f.close();
        answer<TfrmAddMedia>([&](TfrmAddMedia& d) {
            // Every run of the dialog starts on the image type. The combo index is the
            // THVTMediaType value itself.
            EXPECT_EQ(d.cbMediaType->currentIndex(), mtImage);
            d.cbMediaType->setCurrentIndex(u.type);
            EXPECT_TRUE(d.rbUpload->isChecked());
            EXPECT_FALSE(d.rbNew->isEnabled());
            // Next with no file chosen stays on page 0 and shows the message instead.
            d.Next(); // no file yet
            EXPECT_EQ(d.CurrentPage(), 0);
            EXPECT_EQ(TDialogScript::Texts().last(), "Please choose file!");
            // Queues the path the scripted file chooser returns when the open button is clicked.
            TDialogScript::PushInput(path);
            d.btnOpen->click();
            EXPECT_EQ(d.edFile->text(), path);
            // Hidden because no media on the server uses this file name yet.
            EXPECT_TRUE(d.pnlFileUsed->isHidden());
            d.Next();
            EXPECT_EQ(d.frmLocation->Name(), u.name);
            d.btnOK->click();
            return d.result();
        });
        const THVTID id = AddMedia(nullptr, 0);
        ASSERT_NE(id, 0);
        // The expected order is create with the type number, the common settings, the file as
        // "media\<name>" plus false, then the base64 content.
        EXPECT_EQ(calls(), (QStringList{"HVT_CreateMedia " + n(u.type)} + commonSettings(id, u.name) +
                            QStringList{"HVT_SetMediaFile " + n(id) + " media\\" + u.name + " false",
                                        "HVT_SetMediaContent " + n(id) + " " + b64(u.bytes)}));
        // Reading the content back through the server proves the bytes survived the upload
        // unchanged, NULs and high bytes included.
        EXPECT_EQ(QByteArray::fromBase64(HVT_GetMediaContent(id).toLatin1()), u.bytes)
            << u.name.toStdString();
        // Drains the log, which now also holds the read-back call, so the next pass sees only its
        // own dialog's calls.
        calls(); // not the dialog's
    }
    // The server's checksum and size of every upload.
    open();
    for (const Upload& u : uploads) {
        const THVTID id = named(u.name, otMedia);
        ASSERT_NE(proxy->GetMedia(id), nullptr);
        EXPECT_EQ(proxy->GetMedia(id)->MediaCRC, crcText(u.bytes)) << u.name.toStdString();
        EXPECT_EQ(proxy->GetMedia(id)->MediaSize, u.bytes.size()) << u.name.toStdString();
    }
}

TEST_F(MediaDialogsTest, AFileNameInUseIsPrefixedAndACancelledDialogCallsNothing)
{
    open(); // the demo home has media\floorplan.png
    const QString path = files.filePath("floorplan.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png");
    f.close();
    answer<TfrmAddMedia>([&](TfrmAddMedia& d) {
        d.ChooseFile(path);
        // The panel shows because the demo home already has a media file of this name.
        EXPECT_FALSE(d.pnlFileUsed->isHidden());
        const QString proposed = d.edNewFileName->text();
        EXPECT_TRUE(proposed.endsWith("floorplan.png"));
        // The proposal is a number in front of the original name, such as "417floorplan.png",
        // which gives 417 here.
        const int number = proposed.chopped(int(strlen("floorplan.png"))).toInt();
        EXPECT_TRUE(number >= 0 && number <= 999) << proposed.toStdString();
        d.edNewFileName->setText("plan2.png"); // the field can be edited
        d.Next();
        EXPECT_EQ(d.frmLocation->Name(), "plan2.png");
        // Editing the proposal and moving on still sends nothing once the dialog is rejected.
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(AddMedia(nullptr, 0), 0);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(MediaDialogsTest, StreamsAreAddedAndEditedByTheirAddressOnly)
{
    const int room = category("Hall");
    open();
    answer<TfrmAddMedia>([&](TfrmAddMedia& d) {
        // AddMedia was given the stream type and true, so the type cannot be changed here.
        EXPECT_FALSE(d.cbMediaType->isEnabled()); // a fixed type
        EXPECT_EQ(d.MediaType(), mtStream);
        d.Next();
        // An empty stream address gets the same message as a missing file.
        EXPECT_EQ(TDialogScript::Texts().last(), "Please choose file!");
        d.edStream->setText("http://127.0.0.1:8081/cam.mjpg");
        d.Next();
        EXPECT_EQ(d.frmLocation->Name(), ""); // a stream's name is not its address
        d.btnOK->click();
        EXPECT_EQ(TDialogScript::Texts().last(), "Name field is empty!");
        d.frmLocation->edName->setText("Door camera");
        d.btnOK->click();
        return d.result();
    });
    const THVTID id = AddMedia(nullptr, THVTID(room), mtStream, true);
    ASSERT_NE(id, 0);
    // Type number 3 for a stream, with the parent passed to AddMedia. The address is the media
    // file, and no content call follows.
    EXPECT_EQ(calls(), (QStringList{"HVT_CreateMedia 3"} + commonSettings(id, "Door camera", room) +
                        QStringList{"HVT_SetMediaFile " + n(id) + " http://127.0.0.1:8081/cam.mjpg false"}));

    open();
    answer<TfrmAddMedia>([&](TfrmAddMedia& d) {
        EXPECT_EQ(d.windowTitle(), "Edit Media");
        EXPECT_FALSE(d.cbMediaType->isEnabled());
        // Editing opens on the first page with OK already shown, so the address can be changed
        // without paging.
        EXPECT_FALSE(d.btnOK->isHidden()); // "OK" on the first page
        EXPECT_EQ(d.edStream->text(), "http://127.0.0.1:8081/cam.mjpg");
        d.edStream->setText("http://127.0.0.1:8082/cam.mjpg");
        d.btnOK->click();
        return d.result();
    });
    EditMedia(nullptr, id);
    // An edit sends only the new address. Name, parent and flags are not sent again.
    EXPECT_EQ(calls(), QStringList{"HVT_SetMediaFile " + n(id) + " http://127.0.0.1:8082/cam.mjpg false"});

    answer<TfrmAddMedia>([](TfrmAddMedia&) { return int(QDialog::Rejected); });
    EditMedia(nullptr, id);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(MediaDialogsTest, ChartsTakeOnlyLoggedVariablesAndWriteTheirContent)
{
    open();
    ASSERT_NE(CoreModuleIDs().ArchiveControlID, 0);
    const QString archive = n(CoreModuleIDs().ArchiveControlID);
    // Outside Temperature is logged in the demo home and Door Lock is not. The chart's variable
    // check depends on this difference.
    const THVTID outside = named("Outside Temperature", otVariable); // logged
    const THVTID lock = named("Door Lock", otVariable);              // not logged
    answer<TfrmAddMedia>([&](TfrmAddMedia& d) {
        d.cbMediaType->setCurrentIndex(mtChart);
        d.Next();
        // Next on the chart page with an empty dataset table is refused.
        EXPECT_EQ(TDialogScript::Texts().last(), "At least one variable is needed in a chart");
        // Scripts the dataset dialog that btnNewDataset opens inside this dialog. Each btnSelect
        // click takes the next id from picks.
        answer<TfrmAddMediaChart>([&](TfrmAddMediaChart& c) {
            EXPECT_TRUE(c.chkTransparent->isChecked()); // a clear fill for lines
            picks = {lock};
            c.btnSelect->click();
            // The archive is asked about the variable. An unlogged one is refused and the field
            // stays empty.
            EXPECT_EQ(TDialogScript::Texts().last(), "Only logged variables are valid!");
            EXPECT_EQ(c.edVariableID->text(), "");
            picks = {outside};
            c.btnSelect->click();
            EXPECT_EQ(c.edVariableID->text(), n(outside));
            // The profile is taken from the picked variable.
            EXPECT_EQ(c.cbProfile->currentText(), "~Temperature");
            // With the variable's name turned off, OK needs a custom title.
            c.chkUseVariableName->setChecked(false);
            c.btnOK->click();
            EXPECT_EQ(TDialogScript::Texts().last(), "Custom title must not be empty!");
            c.edTitle->setText("Outside");
            c.SetStrokeColor(0xFF8000);
            c.btnOK->click();
            return c.result();
        });
        d.btnNewDataset->click();
        EXPECT_EQ(d.tvDatasets->rowCount(), 1);
        EXPECT_EQ(d.tvDatasets->item(0, TfrmAddMedia::colTitle)->text(), "Outside");
        // To "Bool" with a float in the table: No keeps the chart a line chart.
        TDialogScript::PushAnswer(QMessageBox::No);
        d.cbChartType->setCurrentIndex(int(TChartType::Bool));
        EXPECT_EQ(TDialogScript::Texts().last(), "Delete all non-boolean variables?");
        EXPECT_EQ(d.cbChartType->currentIndex(), int(TChartType::Line));
        EXPECT_EQ(d.tvDatasets->rowCount(), 1);
        d.Next();
        d.frmLocation->edName->setText("Outside chart");
        d.btnOK->click();
        return d.result();
    });
    const THVTID id = AddMedia(nullptr, 0);
    ASSERT_NE(id, 0);
    // TChartData's default type writes "line", matching the chart kept above. The dataset holds
    // what the dataset dialog was given.
    TChartData expected;
    expected.Datasets = {row(outside, "~Temperature", 0, 0xFF8000)};
    expected.Datasets[0].Title = "Outside";
    const QString content = ChartDataToText(expected);
    // Both logging queries come first, including the one for the refused pick, in pick order. Then
    // come create with type 4, the common settings, the file "media\<id>.chart" and the chart text
    // as base64 of its UTF-8.
    EXPECT_EQ(calls(),
              (QStringList{"AC_GetLoggingStatus " + archive + " " + n(lock),
                           "AC_GetLoggingStatus " + archive + " " + n(outside), "HVT_CreateMedia 4"} +
               commonSettings(id, "Outside chart") +
               QStringList{"HVT_SetMediaFile " + n(id) + " media\\" + n(id) + ".chart false",
                           "HVT_SetMediaContent " + n(id) + " " + b64(content.toUtf8())}));

    // Editing reads the content, and Yes to "Bool" drops the float.
    open();
    answer<TfrmAddMedia>([&](TfrmAddMedia& d) {
        EXPECT_EQ(d.tvDatasets->rowCount(), 1);
        // Yes deletes every non-boolean row, which here is the only row.
        TDialogScript::PushAnswer(QMessageBox::Yes);
        d.cbChartType->setCurrentIndex(int(TChartType::Bool));
        EXPECT_EQ(d.tvDatasets->rowCount(), 0);
        d.btnOK->click(); // an empty chart is refused
        EXPECT_EQ(TDialogScript::Texts().last(), "At least one variable is needed in a chart");
        return int(QDialog::Rejected);
    });
    EditMedia(nullptr, id);
    // The rejected edit made only the one read of the chart content.
    EXPECT_EQ(calls(), QStringList{"HVT_GetMediaContent " + n(id)});
}

TEST_F(MediaDialogsTest, NewFormsAndDashboardsOpenTheDesigner)
{
    open();
    answer<TfrmAddMedia>([&](TfrmAddMedia& d) {
        // A form is made new rather than uploaded, so there is no file to open.
        EXPECT_TRUE(d.rbNew->isChecked());
        EXPECT_FALSE(d.btnOpen->isEnabled());
        d.Next();
        d.frmLocation->edName->setText("Plan");
        d.btnOK->click();
        return d.result();
    });
    const THVTID form = AddMedia(nullptr, 0, mtForm, false);
    ASSERT_NE(form, 0);
    // Type 0 with file "media\<id>.bin". The content is an empty designer form, with carriage
    // return plus line feed line breaks.
    EXPECT_EQ(calls(), (QStringList{"HVT_CreateMedia 0"} + commonSettings(form, "Plan") +
                        QStringList{"HVT_SetMediaFile " + n(form) + " media\\" + n(form) + ".bin false",
                                    "HVT_SetMediaContent " + n(form) + " " +
                                        b64("object TfrmDesignForm\r\nend\r\n")}));
    // After creating, the main window is asked to open the designer for the new form.
    EXPECT_EQ(main.Texts(), QStringList{"CreateEditDashboard " + n(form)});

    main.Clear();
    // No dialog runs. The id is not returned, so it is read from the second call's second word:
    // "HVT_SetName 42 Dashboard" gives "42".
    AddDashboard(nullptr);
    const QStringList made = calls();
    ASSERT_EQ(made.size(), 4);
    const QString id = made[1].section(' ', 1, 1);
    // Only four calls are expected: no parent, info, icon or flag settings, and an empty content.
    EXPECT_EQ(made, (QStringList{"HVT_CreateMedia 0", "HVT_SetName " + id + " Dashboard",
                                 "HVT_SetMediaFile " + id + " media\\" + id + ".bin false",
                                 "HVT_SetMediaContent " + id + " "}));
    EXPECT_EQ(main.Texts(), QStringList{"CreateEditDashboard " + id});
}

TEST(Dashboard, TheDesignerStartsOnlyWhenInstalledWithItsArgumentList)
{
    // Records the processes started while the scope lives, rather than running them.
    THookScope hooks;
    InitializeRPC("127.0.0.1", 3777, false, 0, QString(), QString(), QString());
    const QString program = DashboardDesignerPath();
    // The test needs the designer to be absent at the start, so it names the file to delete
    // otherwise.
    ASSERT_FALSE(QFile::exists(program)) << "remove " << program.toStdString();

    // With no designer file, a single message names the native path and says it is not installed,
    // and nothing is started.
    EditDashboard(nullptr, 12345);
    EXPECT_TRUE(hooks.Started.isEmpty()); // nothing is fetched or run
    ASSERT_EQ(TDialogScript::Texts().size(), 1);
    EXPECT_TRUE(TDialogScript::Texts()[0].contains(QDir::toNativeSeparators(program)));
    EXPECT_TRUE(TDialogScript::Texts()[0].contains("not installed"));

    // A fake designer beside the program: started with an argument list.
    QFile fake(program);
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\nexit 0\n");
    fake.close();
    // The owner's execute bit makes the script count as an installed program.
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EditDashboard(nullptr, 12345);
    // The file is removed at once so that the next run passes the absence check above.
    fake.remove();
    ASSERT_EQ(hooks.Started.size(), 1);
    // The program gets the RPC host and port given to InitializeRPC and the form id, each as one
    // argument with a leading slash.
    EXPECT_EQ(hooks.Started[0], (QStringList{program, "/127.0.0.1:3777", "/form:12345"}));
}
