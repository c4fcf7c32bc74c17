// What the layer reads in a statement's text without a server: the
// parameters it finds (and the text the server gets instead) and whether
// the text is DDL.
#include "impl/SqlText.h"
#include "DatabaseErrors.h"
#include "Query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ParameterCase {
    const char* text;
    std::vector<std::string> names;
    const char* serverText;
};

const ParameterCase parameterCases[] = {
    {"insert into t values (:a, :Bc_1$)", {"A", "BC_1$"}, "insert into t values (?, ?)"},
    {"select * from t where a = :\"Mixed Case\"", {"Mixed Case"}, "select * from t where a = ?"},
    {"select :\"say \"\"hi\"\"\" from rdb$database", {"say \"hi\""}, "select ? from rdb$database"},
    {"update t set a = ? where b = ?name", {"", "NAME"}, "update t set a = ? where b = ?"},
    // Every occurrence is a parameter of its own, in text order.
    {"select :x, :y, :x from t", {"X", "Y", "X"}, "select ?, ?, ? from t"},
    {"select ':a', 'it''s :b', :c from t", {"C"}, "select ':a', 'it''s :b', ? from t"},
    {"select \"col:a\", \"q\"\":b\" from t where x = :d",
     {"D"},
     "select \"col:a\", \"q\"\":b\" from t where x = ?"},
    {"select a -- :b ?\r\nfrom t where c = :c", {"C"}, "select a -- :b ?\r\nfrom t where c = ?"},
    {"select /* :a\r\n? */ :b from t", {"B"}, "select /* :a\r\n? */ ? from t"},
    // q'...' literals hold quotes of their own; a q inside a word or right
    // after a marker starts none.
    {"select q'{it's :a}', Q'!:b'!', q'<:c>' from t where d = :d",
     {"D"},
     "select q'{it's :a}', Q'!:b'!', q'<:c>' from t where d = ?"},
    {"select seq'x:a' from t where :q'x' = q'x:b", {"Q"}, "select seq'x:a' from t where ?'x' = q'x:b"},
    // As on the server, a lone CR ends a "--" comment too.
    {"select a -- :b\r:c\nfrom t where d = :d", {"C", "D"}, "select a -- :b\r?\nfrom t where d = ?"},
    {"select 1 from t where a = :äx", {}, "select 1 from t where a = :äx"},
    {"insert into t values (:h00000000_00000010)", {"H00000000_00000010"}, "insert into t values (?)"},
    // Nothing after the colon that could be a name: not a parameter.
    {"select a :: b, ': ' from t", {}, "select a :: b, ': ' from t"},
    // An unterminated literal or comment runs to the end of the text.
    {"select 'abc :x", {}, "select 'abc :x"},
    {"select 1 /* :x", {}, "select 1 /* :x"},
    {"select :\"open", {}, "select :\"open"},
    // An EXECUTE BLOCK's parameters are those of its input list; the rest of
    // the block, its body's variables included, stays as written.
    {"execute block as declare x integer = 5; begin insert into t (a) values (:x); end",
     {},
     "execute block as declare x integer = 5; begin insert into t (a) values (:x); end"},
    {"EXECUTE BLOCK (P INTEGER = :V, Q VARCHAR(10) = ?) RETURNS (R INTEGER) AS BEGIN R = :P; SUSPEND; END",
     {"V", ""},
     "EXECUTE BLOCK (P INTEGER = ?, Q VARCHAR(10) = ?) RETURNS (R INTEGER) AS BEGIN R = :P; SUSPEND; END"},
    {"Execute/* :c */Block\r\n-- :no\r\n(p numeric(10, 2) = :v) as begin x = :p; end",
     {"V"},
     "Execute/* :c */Block\r\n-- :no\r\n(p numeric(10, 2) = ?) as begin x = :p; end"},
    {"/* first */ execute\n\tBLOCK(a int = :\"Quoted)\") as begin end",
     {"Quoted)"},
     "/* first */ execute\n\tBLOCK(a int = ?) as begin end"},
    {"execute block (p varchar(5) = :v /* ) :c */, q char(1) = :w -- )\n) as begin if (:p = ')') then exit; "
     "end",
     {"V", "W"},
     "execute block (p varchar(5) = ? /* ) :c */, q char(1) = ? -- )\n) as begin if (:p = ')') then exit; "
     "end"},
    {"execute block returns (r integer) as begin for select a from t into :r do suspend; end",
     {},
     "execute block returns (r integer) as begin for select a from t into :r do suspend; end"},
    {"execute block as begin s = ':x'; /* :y */ execute statement :s; end -- :z",
     {},
     "execute block as begin s = ':x'; /* :y */ execute statement :s; end -- :z"},
    {"execute block", {}, "execute block"},
    // A bracket inside a q'...' literal of the list neither opens nor closes it.
    {"execute block (s varchar(10) = q'{it's)}', p integer = :v) as begin x = :p; end",
     {"V"},
     "execute block (s varchar(10) = q'{it's)}', p integer = ?) as begin x = :p; end"},
    // A list that never closes holds the rest of the text.
    {"execute block (p integer = :v", {"V"}, "execute block (p integer = ?"},
    // Other statements that start alike are no blocks.
    {"execute procedure p :a, :b", {"A", "B"}, "execute procedure p ?, ?"},
    {"execute blocks :a", {"A"}, "execute blocks ?"},
    {"select 'execute block' from t where a = :a", {"A"}, "select 'execute block' from t where a = ?"},
};

TEST(SqlText, FindsParametersOutsideLiteralsIdentifiersAndComments)
{
    for (const ParameterCase& c : parameterCases) {
        SCOPED_TRACE(c.text);
        const fb::StatementText found = fb::FindParameters(c.text);
        EXPECT_EQ(found.names, c.names);
        EXPECT_EQ(found.serverText, c.serverText);
        // The spans say where the markers stood: putting "?" in their place
        // gives the server's text.
        ASSERT_EQ(found.spans.size(), found.names.size());
        std::string rebuilt;
        size_t from = 0;
        const std::string_view text = c.text;
        for (const auto& span : found.spans) {
            ASSERT_GE(span.offset, from);
            rebuilt.append(text.substr(from, span.offset - from));
            rebuilt += '?';
            from = span.offset + span.length;
        }
        rebuilt.append(text.substr(from));
        EXPECT_EQ(rebuilt, c.serverText);
    }
}

TEST(SqlText, QueryOffersTheParametersOfItsLinesJoinedWithCrLf)
{
    TQuery query(nullptr);
    query.Name = "Query1";
    TStringList lines;
    lines.Add("insert into t values (:first, -- :not");
    lines.Add("  :\"Second\")");
    query.SetSQL(lines);
    ASSERT_EQ(query.ParamCount(), 2);
    EXPECT_EQ(query.Params(0).Name(), "FIRST");
    EXPECT_EQ(query.Params(1).Name(), "Second");
    EXPECT_TRUE(query.Params(0).IsNull());
    EXPECT_EQ(query.SQL().Lines(), lines.Lines());

    for (int index : {-1, 2}) {
        try {
            query.Params(index);
            ADD_FAILURE() << "Params(" << index << ") was accepted";
        } catch (const EClientError& error) {
            EXPECT_EQ(error.SQLCode, ceParameterIndex);
        }
    }

    // A new text brings its own parameters, none of the old values.
    query.Params(0).SetAsString("x");
    lines.Assign(std::vector<std::string>{"delete from t where a = ?"});
    query.SetSQL(lines);
    ASSERT_EQ(query.ParamCount(), 1);
    EXPECT_EQ(query.Params(0).Name(), "");
    EXPECT_TRUE(query.Params(0).IsNull());
}

TEST(SqlText, DdlTextHasNoParametersSoPsqlVariablesStayAsWritten)
{
    TQuery query(nullptr);
    TStringList lines;
    lines.Add("create procedure p (a integer) returns (b integer) as");
    lines.Add("begin b = :a; suspend; end");
    query.SetSQL(lines);
    EXPECT_EQ(query.ParamCount(), 0);
}

struct DdlCase {
    const char* text;
    bool ddl;
};

const DdlCase ddlCases[] = {
    {"CREATE TABLE T (A INTEGER)", true},
    {"create table t (a integer)", true},
    {"  \t\r\n Alter table t add b integer", true},
    {"comment on table t is 'x'", true},
    {"drop table t", true},
    {"declare external function f", true},
    {"recreate table t (a integer)", true},
    {"set generator g to 5", true},
    {"SET\r\n\tGENERATOR g TO 5", true},
    {"set /* why not */ generator g to 5", true},
    {"-- seed\r\ncreate table t (a integer)", true},
    {"/* a\r\nb */create table t (a integer)", true},
    {"/**/ -- x\r\n /* y */ drop table t", true},
    {"create\"T\"", true},
    {"create(", true},
    {"drop-- x", true},
    {"drop/**/table t", true},
    {"drop;", true},
    {"drop", true},
    {"set generator", true},
    {"insert into t values (1)", false},
    {"select 1 from rdb$database", false},
    {"creates table t", false},
    {"createtable t", false},
    {"dropped", false},
    {"set term ^", false},
    {"set generatorx g to 1", false},
    {"set statistics index i", false},
    {"execute procedure create_all", false},
    {"'create table t'", false},
    {"/* create table t */", false},
    {"/* create table t", false},
    {"-- create table t", false},
    {"", false},
    {" \r\n", false},
};

TEST(SqlText, IsDDLReadsTheFirstWordAfterBlanksAndComments)
{
    for (const DdlCase& c : ddlCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fb::IsDDLText(c.text), c.ddl);
        TQuery query(nullptr);
        TStringList lines;
        lines.SetText(c.text);
        query.SetSQL(lines);
        EXPECT_EQ(query.IsDDL(), c.ddl);
    }
}

} // namespace
