/*
 * Builds the window in code and runs the seed script from it. The constructor creates the
 * controls, loads the settings and the script, and binds the handlers last. A click on Button1
 * puts the report archive on disk, connects and runs the script, while the statement handler logs
 * each text it is given to Memo1; closing the window deletes the archive file again.
 */
#include "Unit1.h"

#include "ConnectionSettings.h"
#include "Database.h"
#include "Files.h"
#include "MessageBoxes.h"
#include "ResourceStream.h"
#include "ScriptLines.h"
#include "SqlScripter.h"

#include <functional>

TForm1* Form1 = nullptr;

namespace {
// "MS Sans Serif" is a Windows bitmap face; the others are its nearest
// look-alikes, in order, for systems that lack it.
const QStringList fontFamilies = {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo",
                                  "Arial",         "DejaVu Sans",          "sans-serif"};

// The owner and the parent differ: the form owns the control as a component, while the client area
// is the widget it is placed in, so left and top count from there.
template <typename T>
T* Create(TComponent* owner, QWidget* clientArea, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(owner);
    control->Name = name;
    control->SetParent(clientArea);
    control->SetBounds(left, top, width, height);
    return control;
}
} // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    Name = "Form1";
    SetBounds(602, 233, 513, 522);
    SetCaption("Relatorio inicial");
    SetFont(fontFamilies, 11);

    QWidget* client = ClientArea();
    Label1 = Create<TLabel>(this, client, "Label1", 16, 8, 39, 13);
    Label1->SetCaption("Servidor");
    Label2 = Create<TLabel>(this, client, "Label2", 16, 48, 31, 13);
    Label2->SetCaption("Banco");
    SpeedButton1 = Create<TSpeedButton>(this, client, "SpeedButton1", 353, 63, 23, 22);
    SpeedButton1->SetCaption("...");
    Button1 = Create<TButton>(this, client, "Button1", 384, 64, 75, 25);
    Button1->SetCaption("Executar");
    Button1->TabOrder = 0;
    Memo1 = Create<TMemo>(this, client, "Memo1", 16, 96, 441, 393);
    Memo1->TabOrder = 1;
    Edit1 = Create<TEdit>(this, client, "Edit1", 16, 24, 121, 21);
    Edit1->SetText("127.0.0.1/3052");
    Edit1->TabOrder = 2;
    Edit2 = Create<TEdit>(this, client, "Edit2", 16, 64, 337, 21);
    Edit2->TabOrder = 3;

    Database1 = new TDatabase(this);
    Database1->Name = "Database1";
    // Raises EUserFolderError for a user without a home folder; it leaves the constructor and
    // reaches the handler in main.
    const TConnectionSettings settings = ReadConnectionSettings();
    Database1->DBParams().Add("user_name=" + settings.UserName);
    Database1->DBParams().Add("password=" + settings.Password);
    Database1->SetSQLDialect(3);

    SqlScripter1 = new TSqlScripter(this);
    SqlScripter1->Name = "SqlScripter1";
    {
        // The block frees the resource stream as soon as the lines are made; they are strings of
        // their own and do not point into its memory.
        TResourceStream script(SeedScriptResource, RT_RCDATA);
        LoadScriptLines(std::string_view(reinterpret_cast<const char*>(script.Memory()),
                                         static_cast<size_t>(script.Size())),
                        SqlScripter1->Script());
    }

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Name = "OpenDialog1";

    // References and handlers once every component exists.
    SqlScripter1->SetDatabase(Database1);
    SqlScripter1->OnExecuteError = std::bind_front(&TForm1::SqlScripter1ExecuteError, this);
    // Bound to the event before execution, whatever the handler's name says, so a statement's text
    // is in the log before its result is known.
    SqlScripter1->BeforeStatementExecute = std::bind_front(&TForm1::SqlScripter1AfterStatementExecute, this);
    Button1->OnClick = std::bind_front(&TForm1::Button1Click, this);
    SpeedButton1->OnClick = std::bind_front(&TForm1::SpeedButton1Click, this);
    OnCreate = std::bind_front(&TForm1::FormCreate, this);
    OnClose = std::bind_front(&TForm1::FormClose, this);

    // Comes last because FormCreate writes to Edit2, which must exist, and OnCreate must be bound
    // by then.
    DoCreate();
}

void TForm1::Button1Click(TComponent*)
{
    {
        auto archive = TResourceStream::CreateFromID(ReportArchiveResource, RT_RCDATA);
        // The script reads its blobs from this file, so it has to be there before the run. A file
        // already present is kept as it is, and FormClose deletes it all the same.
        if (!FileExists(BlobFileName)) WriteNewFile(BlobFileName, archive);
    }

    // The server field may carry a port: "host/3052" and "C:\base.fdb" give
    // "host/3052:C:\base.fdb".
    Database1->SetDBName(Edit1->Text() + ":" + Edit2->Text());
    try {
        Database1->SetConnected(true);
    } catch (...) {
        // Leaves before the log is cleared, so the text of an earlier run stays in Memo1.
        return;
    }

    Memo1->Lines().Clear();
    SqlScripter1->RunScript(1);
    // Drops the logged statements, so that a finished run shows the closing line alone.
    Memo1->Lines().Clear();
    Memo1->Lines().Add("Processo concluido...");
}

void TForm1::SqlScripter1ExecuteError(TComponent*, int, int, TStrings*, int, const std::string& Msg, bool&,
                                      bool&)
{
    // doRollBack and Stop are left as the script component passed them; this handler only reports.
    ShowMessage(Msg);
}

void TForm1::SqlScripter1AfterStatementExecute(TComponent*, int, int, const TStatementDesc&,
                                               TStrings* Statement)
{
    if (Statement) Memo1->Lines().Add(Statement->Text());
}

void TForm1::FormClose(TComponent*, TCloseAction&)
{
    DeleteFile(BlobFileName);
}

void TForm1::FormCreate(TComponent*)
{
    Edit2->SetText("");
}

void TForm1::SpeedButton1Click(TComponent*)
{
    if (OpenDialog1->Execute()) Edit2->SetText(OpenDialog1->FileName);
}
