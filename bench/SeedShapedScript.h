// A script of the seed script's shape, generated for benchmarks: 13,947
// lines, 4,568 three-line UPDATE OR INSERT statements in five tables, a
// COMMIT WORK after every 500 and after each table, SET BLOBFILE before the
// layouts, and multi-line literals in a few layout rows.
#pragma once

#include <string>
#include <vector>

// One table's share of the script. The column list and the value list built in SeedShapedScript
// must agree in number and order, as nothing here checks them against each other.
struct SeedShapedTable {
    const char* name;
    const char* columns;
    const char* keys;
    // Spaces before VALUES and MATCHING, which stand on lines of their own.
    int valuesIndent;
    int matchingIndent;
    int rows;
};

// Returns the lines without line ends. With blobReferences false the layout rows hold NULL in
// place of the blob parameter, but SET BLOBFILE is still written, so the line and statement counts
// are the same either way.
inline std::vector<std::string> SeedShapedScript(bool blobReferences = true)
{
    // The order matters: GLAYOUTS must stay at index 2, where the closing row looks it up. The
    // rows add up to 4,567, and that closing row makes 4,568.
    const SeedShapedTable tables[] = {
        {"GFILTRO_RELATORIO", "FIL_CODIGO, FIL_DESCRICAO, FIL_ORDEM, USUARIO, DATAMOD, DATACADASTRO", "FIL_CODIGO", 33,
         31, 58},
        {"GMENU",
         "SIS_CODIGO, TAG_MENU, HELPCONTEXT_MENU, TAG_PAI_MENU, SEQUENCIA, DESC_MENU, DESC_FORM, TIPOFORM, LINK, "
         "TIPO_QUEBRA, TAG_REL, ESTADO, SHOWMODAL, EXIGE_PSSWD, OCULTAR_TREEVIEW, WINEXEC, USUARIO, DATAMOD, "
         "DATACADASTRO",
         "SIS_CODIGO, TAG_MENU, HELPCONTEXT_MENU", 21, 19, 698},
        {"GLAYOUTS",
         "CDLAYOUT, CDGRUPO, LAYOUT_DESCRICAO, LAYOUT_RELATORIO, LAYOUT_SQL, LAYOUT_PARAMETRO, LAYOUT_PADRAO, USUARIO, "
         "DATAMOD, DATACADASTRO",
         "CDLAYOUT", 24, 22, 376},
        {"GLAYOUTS_DEFAULT",
         "CDLAYOUT, SIS_CODIGO, TAG_MENU, HELPCONTEXT_MENU, LAYOUT_PADRAO, USUARIO, DATAMOD, DATACADASTRO",
         "CDLAYOUT, SIS_CODIGO, TAG_MENU, HELPCONTEXT_MENU", 32, 30, 403},
        {"GLAYOUTS_FILTROS", "CDLAYOUT, FIL_CODIGO, USUARIO, DATAMOD, DATACADASTRO", "CDLAYOUT, FIL_CODIGO", 32, 30,
         3032},
    };
    const int targetLines = 13947;

    std::vector<std::string> lines;
    // Builds the text between the VALUES parentheses. The number row + 1 is part of each table's
    // key, so no two rows of a table share one; the last three values, common to all tables, are
    // appended at the end.
    auto values = [&](const SeedShapedTable& t, int row) {
        std::string v = std::to_string(row + 1);
        // The accented letters are single Latin-1 bytes, not UTF-8, so the lines must be handled
        // as bytes.
        if (std::string(t.name) == "GMENU")
            v = "3, " + v + ", 0, NULL, " + std::to_string(row % 1000) +
                ", 'Relat\xf3rio de f\xe9rias por per\xedodo aquisitivo', 'TfrmRelatorioFerias', 'R', "
                "'TfrmRelFerias', NULL, 12, 'AT', 0, 0, 0, 0";
        else if (std::string(t.name) == "GLAYOUTS") {
            std::string blob = blobReferences ? ":h00000000_00002726" : "NULL";
            v += ", 0, 'Ficha de registro de empregado - modelo " + std::to_string(row) + "', " + blob +
                 ", NULL, NULL, 1";
        } else if (std::string(t.name) == "GFILTRO_RELATORIO")
            v += ", 'Per\xedodo de compet\xeancia', " + std::to_string(row * 10);
        else if (std::string(t.name) == "GLAYOUTS_DEFAULT")
            v += ", 3, " + std::to_string(row + 10) + ", 0, 1";
        else
            v += ", " + std::to_string(row % 58 + 1);
        // Fills USUARIO, DATAMOD and DATACADASTRO, the columns that end every table's list.
        return v + ", 0, '2013-05-21', '2012-11-08'";
    };

    int commits = 0;
    int upserts = 0;
    // The fixed lines are 13 commits, one SET BLOBFILE and 14 blank lines. The commits are 1, 2,
    // 1, 1 and 7 for the five tables, plus the closing one.
    const int upsertLines = 4568 * 3, fixedLines = 13 + 1 + 14;
    (void)commits;
    (void)upserts;
    // 13,947 - 13,704 - 28 leaves 215 lines.
    int extraLines = targetLines - upsertLines - fixedLines;  // spread over a few layout literals
    for (const auto& t : tables) {
        if (std::string(t.name) == "GLAYOUTS") {
            lines.emplace_back("SET BLOBFILE 'C:\\rel_inicial.lob';");
            lines.emplace_back("");
        }
        for (int row = 0; row < t.rows; ++row) {
            lines.push_back(std::string("UPDATE OR INSERT INTO ") + t.name + " (" + t.columns + ")");
            std::string v = values(t, row);
            // Rows 0, 40 and so on to 280 take 24 extra lines each, 192 in all, and row 320 takes
            // the remaining 23; row 360 is an ordinary row again.
            if (std::string(t.name) == "GLAYOUTS" && extraLines > 0 && row % 40 == 0) {
                int span = std::min(extraLines, 24);
                extraLines -= span;
                lines.push_back(std::string(t.valuesIndent, ' ') + "VALUES (" + std::to_string(row + 1) +
                                ", 0, 'Relat\xf3rio com consulta', NULL, 'SELECT E.CODIGO,");
                // Starts at 1 because the VALUES line is already written: with the FROM line the
                // literal's row takes span + 1 lines where an ordinary one takes one, so exactly
                // span lines are added.
                for (int i = 1; i < span; ++i) lines.push_back("       E.CAMPO_" + std::to_string(i) + ",");
                lines.push_back("  FROM EMPREGADOS E WHERE E.DATA >= :DATA_INI', NULL, 1, 0, '2013-05-21', "
                                "'2012-11-08')");
            } else {
                lines.push_back(std::string(t.valuesIndent, ' ') + "VALUES (" + v + ")");
            }
            lines.push_back(std::string(t.matchingIndent, ' ') + "MATCHING (" + t.keys + ");");
            ++upserts;
            bool last = row + 1 == t.rows;
            // A table's last row commits once even if it is also a 500th. GMENU with 698 rows
            // commits after 500 and 698; only the last commit has blank lines around it.
            if (last || (row + 1) % 500 == 0) {
                if (last) lines.emplace_back("");
                lines.emplace_back("COMMIT WORK;");
                ++commits;
                if (last) lines.emplace_back("");
            }
        }
    }
    // The script ends with one more layout row, written again, and a commit.
    const SeedShapedTable& layouts = tables[2];
    // Row index 385 gives CDLAYOUT 386. After this statement there are 13,943 lines; three blank
    // ones bring them to 13,946, and the final commit makes 13,947. A change to the rows or the
    // fixed lines must keep the count before padding at or below 13,946, or the script comes out
    // too long.
    lines.push_back(std::string("UPDATE OR INSERT INTO ") + layouts.name + " (" + layouts.columns + ")");
    lines.push_back(std::string(layouts.valuesIndent, ' ') + "VALUES (" + values(layouts, 385) + ")");
    lines.push_back(std::string(layouts.matchingIndent, ' ') + "MATCHING (" + layouts.keys + ");");
    while (static_cast<int>(lines.size()) < targetLines - 1) lines.emplace_back("");
    lines.emplace_back("COMMIT WORK;");
    return lines;
}
