// One click with the program's own seed script and report archive seeds a
// trial database with the whole report catalogue.
#include "AppFixture.h"

#include "Application.h"
#include "ConnectionSettings.h"
#include "DriveLetters.h"
#include "ResourceStream.h"
#include "SqlScripter.h"

#include <fstream>
#include <iterator>
#include <regex>

namespace {
std::string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
} // namespace

TEST(FullSeedTest, OneClickSeedsTheWholeCatalogue)
{
    if (!TestServer::Available()) GTEST_SKIP() << "FB_TEST_HOST is not set: no test server";
    TResourceStream script(SeedScriptResource, RT_RCDATA);
    if (script.Size() == 0) GTEST_SKIP() << "no seed script was linked in";
    std::string text(reinterpret_cast<const char*>(script.Memory()), static_cast<size_t>(script.Size()));

    TempFolder temp;
    SetDriveRoot('c', temp / "drive_c");
    SetConnectionSettingsFileName(temp / "connection.ini");
    std::ofstream(temp / "connection.ini") << "[connection]\nuser_name=" << TestServer::User()
                                           << "\npassword=" << TestServer::Password() << "\n";
    TestDatabase database(CurrentTestName(), ReadText(TRIAL_SCHEMA_FILE));
    MessageBoxRecorder boxes;

    auto* form = new TForm1(Application);
    form->Edit1->SetText(TestServer::ServerText());
    form->Edit2->SetText(database.Path());
    int statements = 0;
    auto logged = form->SqlScripter1->BeforeStatementExecute;
    form->SqlScripter1->BeforeStatementExecute = [&, logged](TComponent* sender, int line, int number,
                                                             const TStatementDesc& desc,
                                                             TStrings* statement) {
        ++statements;
        logged(sender, line, number, desc, statement);
    };
    form->Button1->Click();

    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().Text;
    EXPECT_EQ(statements, form->SqlScripter1->StatementCount());
    EXPECT_EQ(form->Memo1->Lines().Lines(), std::vector<std::string>{"Processo concluido..."});

    auto archive = TResourceStream::CreateFromID(ReportArchiveResource, RT_RCDATA);
    std::ifstream blobFile(temp / "drive_c/rel_inicial.lob", std::ios::binary);
    std::string written{std::istreambuf_iterator<char>(blobFile), {}};
    EXPECT_TRUE(written == std::string_view(reinterpret_cast<const char*>(archive.Memory()),
                                            static_cast<size_t>(archive.Size())));

    // Every document that a reference still stands for arrives whole: the
    // lengths of the references, but for the row the last upsert writes
    // again with its document inline.
    std::regex reference(R"(VALUES \((\d+),[^\n]*:h[0-9A-F]{8}_([0-9A-F]{8}))");
    long long expected = 0;
    int references = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator();
         ++it) {
        ++references;
        if ((*it)[1] != "386") expected += std::stoll((*it)[2], nullptr, 16);
    }
    EXPECT_EQ(
        database.Isql("select sum(octet_length(LAYOUT_RELATORIO)) from GLAYOUTS where CDLAYOUT <> 386;"),
        std::to_string(expected));
    EXPECT_EQ(database.Isql("select count(LAYOUT_RELATORIO) from GLAYOUTS;"), std::to_string(references));

    if (statements == 4582) {
        EXPECT_EQ(database.Isql("select count(*) from GFILTRO_RELATORIO; select count(*) from GMENU;"
                                "select count(*) from GLAYOUTS; select count(*) from GLAYOUTS_DEFAULT;"
                                "select count(*) from GLAYOUTS_FILTROS;"),
                  "58 698 376 403 3032");
    }

    form->Close();
    EXPECT_FALSE(std::filesystem::exists(temp / "drive_c/rel_inicial.lob"));
    delete form;
    SetConnectionSettingsFileName("");
    SetDriveRoot('c', "");
}
