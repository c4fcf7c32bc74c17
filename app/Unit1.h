// The seeding window "Relatorio inicial": the server and database fields,
// the file picker, the "Executar" button that runs the built-in seed script
// through the script component, and the log box.
#pragma once

#include "Controls.h"
#include "Forms.h"
#include "Memo.h"
#include "OpenDialog.h"

#include <string>

class TDatabase;
class TSqlScripter;
class TStrings;
struct TStatementDesc;

// The file the report archive is written to before a run; the seed script
// names it "C:\rel_inicial.lob", the same file.
inline constexpr const char* BlobFileName = "c:\\rel_inicial.lob";
// The resources the window is built with: the seed script, and the report
// archive as data resource number 1.
inline constexpr const char* SeedScriptResource = "SEEDSCRIPT";
inline constexpr int ReportArchiveResource = 1;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);

    TDatabase* Database1;
    TSqlScripter* SqlScripter1;
    TButton* Button1;
    TMemo* Memo1;
    TEdit* Edit1;
    TEdit* Edit2;
    TLabel* Label1;
    TLabel* Label2;
    TSpeedButton* SpeedButton1;
    TOpenDialog* OpenDialog1;

    void Button1Click(TComponent* Sender);
    void SqlScripter1ExecuteError(TComponent* Sender, int StatementNo, int Line, TStrings* Statement,
                                  int SQLCode, const std::string& Msg, bool& doRollBack, bool& Stop);
    void SqlScripter1AfterStatementExecute(TComponent* Sender, int Line, int StatementNo,
                                           const TStatementDesc& Desc, TStrings* Statement);
    void FormClose(TComponent* Sender, TCloseAction& Action);
    void FormCreate(TComponent* Sender);
    void SpeedButton1Click(TComponent* Sender);
};

extern TForm1* Form1;
