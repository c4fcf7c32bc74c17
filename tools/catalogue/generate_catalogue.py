#!/usr/bin/env python3
"""Writes the stand-in report catalogue: the seed script and the report archive.

The real catalogue belongs to the host application and is not available, so
this builds one with the same shape (order, counts, layout, byte forms) and
believable Portuguese content. The output depends only on SEED: two runs write
identical bytes, which lets a test compare a fresh run with the committed files.
Standard library only.
"""

import argparse
import os
import random
import sys
import xml.etree.ElementTree as ET

SEED = 20100316

ARCHIVE_SIZE = 9_582_199
DOC_COUNT = 370
FIRST_DOC = 0x2726
LAST_DOC = 0x2B81
SMALLEST_DOC = 7_489
LARGEST_DOC = 141_862

VERSIONS = [("4.8.5", 243), ("4.12.1", 84), ("4.9", 36), ("4.9.64", 6), ("4.13.1", 1)]
STANDALONE_DOCS = 119
NO_BREAK_DOCS = 6
# Endings of the documents with line breaks; the six without end in two spaces.
BREAK_ENDINGS = [(b"", 215), (b"\r\n", 108), (b"\r\n\x00", 41)]
UTF8_DOCS = 120

BLOB_FILE_LINE = "SET BLOBFILE 'C:\\rel_inicial.lob';"
COMMIT = "COMMIT WORK;"

INDENT = {
    "GFILTRO_RELATORIO": (33, 31),
    "GMENU": (21, 19),
    "GLAYOUTS": (24, 22),
    "GLAYOUTS_DEFAULT": (32, 30),
    "GLAYOUTS_FILTROS": (32, 30),
}
COLUMNS = {
    "GFILTRO_RELATORIO": ["FIL_CODIGO", "FIL_DESCRICAO", "FIL_ORDEM", "USUARIO", "DATAMOD", "DATACADASTRO"],
    "GMENU": ["SIS_CODIGO", "TAG_MENU", "HELPCONTEXT_MENU", "TAG_PAI_MENU", "SEQUENCIA", "DESC_MENU",
              "DESC_FORM", "TIPOFORM", "LINK", "TIPO_QUEBRA", "TAG_REL", "ESTADO", "SHOWMODAL",
              "EXIGE_PSSWD", "OCULTAR_TREEVIEW", "WINEXEC", "USUARIO", "DATAMOD", "DATACADASTRO"],
    "GLAYOUTS": ["CDLAYOUT", "CDGRUPO", "LAYOUT_DESCRICAO", "LAYOUT_RELATORIO", "LAYOUT_SQL",
                 "LAYOUT_PARAMETRO", "LAYOUT_PADRAO", "USUARIO", "DATAMOD", "DATACADASTRO"],
    "GLAYOUTS_DEFAULT": ["CDLAYOUT", "SIS_CODIGO", "TAG_MENU", "HELPCONTEXT_MENU", "LAYOUT_PADRAO",
                         "USUARIO", "DATAMOD", "DATACADASTRO"],
    "GLAYOUTS_FILTROS": ["CDLAYOUT", "FIL_CODIGO", "USUARIO", "DATAMOD", "DATACADASTRO"],
}
KEYS = {
    "GFILTRO_RELATORIO": ["FIL_CODIGO"],
    "GMENU": ["SIS_CODIGO", "TAG_MENU", "HELPCONTEXT_MENU"],
    "GLAYOUTS": ["CDLAYOUT"],
    "GLAYOUTS_DEFAULT": ["CDLAYOUT", "SIS_CODIGO", "TAG_MENU", "HELPCONTEXT_MENU"],
    "GLAYOUTS_FILTROS": ["CDLAYOUT", "FIL_CODIGO"],
}

# The accented letters the host's texts use, all Windows-1252 codes 0xBA..0xFC.
ALLOWED_HIGH = set("ºÁÂÃÇÉÊÍÓÔÕÚàáâãçéêíóôõúü")

FILTERS = [
    "Empresa", "Filial", "Lotação", "Centro de Custo", "Seção", "Departamento", "Cargo", "Função",
    "Sindicato", "Matrícula", "Período", "Competência", "Data de Admissão", "Data de Demissão",
    "Situação do Funcionário", "Tipo de Folha", "Evento", "Banco", "Agência", "Vínculo Empregatício",
    "Categoria", "Grau de Instrução", "Sexo", "Estado Civil", "Nacionalidade", "Faixa Salarial",
    "Tipo de Salário", "Horário de Trabalho", "Escala", "Turno", "Motivo de Afastamento",
    "Motivo de Rescisão", "Período Aquisitivo", "Data de Pagamento", "Mês de Aniversário",
    "Tipo de Dependente", "Plano de Saúde", "Vale Transporte", "Linha de Transporte",
    "Cidade", "Estado (UF)", "Regime Previdenciário", "Código de Recolhimento", "Tomador de Serviço",
    "Obra", "Natureza do Cargo", "Nível Salarial", "Classe", "Referência", "Ordem de Emissão",
    "Ano Base", "Mês Inicial", "Mês Final", "Tipo de Cálculo", "13º Salário - Parcela",
    "Modelo de Impressão", "Agrupamento", "Quebra de Página por Lotação",
]

AREAS = [
    "Funcionários", "Admissões", "Demissões", "Férias", "Rescisões", "13º Salário", "Folha Mensal",
    "Adiantamento Salarial", "Encargos Sociais", "INSS", "FGTS", "IRRF", "Contribuição Sindical",
    "Vale Transporte", "Cargos e Salários", "Dependentes", "Afastamentos", "Horas Extras",
    "Ponto Eletrônico", "Benefícios", "Plano de Saúde", "Treinamentos", "Avaliações",
    "Medicina do Trabalho", "Segurança do Trabalho", "RAIS", "DIRF", "CAGED", "SEFIP",
    "Informe de Rendimentos", "Provisões", "Empréstimos Consignados", "Pensão Alimentícia",
    "Estagiários", "Autônomos", "Pró-labore", "Lotações", "Centros de Custo", "Sindicatos",
    "Eventos da Folha", "Bancos", "Históricos", "Contabilização", "Orçamento de Pessoal",
    "Cálculo de Médias", "Licença Maternidade", "Auxílio Doença", "Acidentes de Trabalho",
    "Salário Família", "Cesta Básica", "Refeição", "Uniformes", "Exames Periódicos", "Frequência",
    "Escalas", "Banco de Horas", "Gratificações", "Comissões", "Insalubridade", "Periculosidade",
    "Adicional Noturno", "Convênios", "Seguro de Vida", "Recrutamento",
]
ROOT_PREFIX = "Relatórios - "

REPORTS = [
    "Relação de Funcionários", "Ficha de Registro", "Ficha Financeira", "Recibo de Pagamento",
    "Resumo da Folha", "Relação de Eventos", "Aviso de Férias", "Recibo de Férias",
    "Termo de Rescisão", "Contrato de Experiência", "Relação de Aniversariantes",
    "Relação de Dependentes", "Guia de Recolhimento", "Relação Bancária", "Líquidos por Banco",
    "Mapa de Férias Vencidas", "Programação de Férias", "Demonstrativo de Encargos",
    "Etiquetas para Envelope", "Crachá de Identificação", "Declaração de Vínculo",
    "Relação de Admitidos", "Relação de Demitidos", "Totalizador por Evento", "Quadro de Horário",
    "Espelho do Ponto", "Relação de Afastados", "Cartas de Aviso Prévio", "Comprovante de Entrega",
    "Planilha de Custos", "Histórico Salarial", "Extrato de Contribuições", "Análise de Rotatividade",
    "Mapa de Provisão", "Conferência de Cálculo", "Relação de Salário Contribuição",
    "Requerimento de Benefício", "Relação de Vales", "Termo de Responsabilidade",
]
QUALIFIERS = [
    "por Lotação", "por Centro de Custo", "por Cargo", "por Seção", "por Sindicato", "por Filial",
    "(Analítico)", "(Sintético)", "- Modelo 2", "- Formulário Contínuo", "- Laser", "por Competência",
    "por Período", "em Ordem Alfabética", "por Matrícula", "Mensal", "Anual", "com Totais",
    "Resumido", "Detalhado", "- Jato de Tinta", "por Função", "para Conferência",
]
FORM_VERBS = [
    "Emite", "Imprime", "Lista", "Apresenta", "Gera",
]
FORM_TAILS = [
    "com quebra por lotação e totais gerais", "conforme os filtros escolhidos pelo usuário",
    "para conferência antes do fechamento da competência", "com os valores do cálculo atual",
    "agrupado por centro de custo e função", "em ordem alfabética de nome",
    "para o período informado, com saldo de dias", "no formato exigido pelo órgão competente",
]
CLASS_WORDS = [
    "Funcionarios", "Ferias", "Rescisao", "Folha", "Eventos", "Dependentes", "Encargos", "Ponto",
    "Beneficios", "Cargos", "Lotacao", "Bancos", "Recibo", "Resumo", "Ficha", "Etiquetas",
    "Aniversariantes", "Afastamentos", "Provisao", "Historico", "Medias", "Sindicato",
]

WORDS = ("dados do funcionário salário base lotação cargo função admissão competência valor total "
         "desconto provento líquido período observação assinatura empregado empregador").split()

# ---------------------------------------------------------------------------
# Select texts of the layouts that carry one. Single quotes here are SQL
# string constants; the script doubles them.

SELECTS = {
    6: [
        "SELECT F.MATRICULA, F.NOME, F.DATA_ADMISSAO, C.DESCRICAO AS CARGO",
        "FROM FUNCIONARIOS F",
        "INNER JOIN CARGOS C ON (C.CODIGO = F.CARGO)",
        "WHERE F.EMPRESA = :EMPRESA",
        "  AND F.SITUACAO = 'A'",
        "ORDER BY F.NOME",
    ],
    8: [
        "SELECT F.MATRICULA, F.NOME, F.DATA_NASCIMENTO,",
        "       EXTRACT(DAY FROM F.DATA_NASCIMENTO) AS DIA,",
        "       L.DESCRICAO AS LOTACAO",
        "FROM FUNCIONARIOS F",
        "LEFT JOIN LOTACOES L ON (L.CODIGO = F.LOTACAO)",
        "WHERE F.EMPRESA = :EMPRESA",
        "  AND EXTRACT(MONTH FROM F.DATA_NASCIMENTO) = EXTRACT(MONTH FROM CURRENT_DATE)",
        "ORDER BY 4, F.NOME",
    ],
    9: [
        'SELECT F.MATRICULA AS "Matrícula",',
        '       F.NOME AS "Nome do Funcionário",',
        '       D.NOME AS "Dependente",',
        '       D.DATA_NASCIMENTO AS "Nascimento",',
        '       D.PARENTESCO AS "Grau de Parentesco"',
        "FROM DEPENDENTES D",
        "INNER JOIN FUNCIONARIOS F ON (F.MATRICULA = D.MATRICULA)",
        "WHERE F.EMPRESA = :EMPRESA AND D.IRRF = 'S'",
        "ORDER BY F.NOME, D.NOME",
    ],
    10: [
        "SELECT F.MATRICULA, F.NOME, P.INICIO_AQUISITIVO, P.FIM_AQUISITIVO,",
        "       P.DIAS_DIREITO - P.DIAS_GOZADOS AS SALDO",
        "FROM PERIODOS_FERIAS P",
        "INNER JOIN FUNCIONARIOS F ON (F.MATRICULA = P.MATRICULA)",
        "WHERE F.EMPRESA = :EMPRESA",
        "  AND F.SITUACAO <> 'D'",
        "  AND P.FIM_AQUISITIVO <= :DATA_BASE",
        "  AND P.DIAS_DIREITO > P.DIAS_GOZADOS",
        "ORDER BY F.NOME,",
        "         P.INICIO_AQUISITIVO",
    ],
    # The one line with a trailing blank: the host's editor kept it.
    "10b": [
        "SELECT E.CODIGO, E.DESCRICAO, ",
        "       SUM(M.VALOR) AS TOTAL, COUNT(DISTINCT M.MATRICULA) AS QTDE",
        "FROM MOVIMENTO_FOLHA M",
        "INNER JOIN EVENTOS E ON (E.CODIGO = M.EVENTO)",
        "WHERE M.EMPRESA = :EMPRESA",
        "  AND M.COMPETENCIA = :COMPETENCIA",
        "  AND M.TIPO_FOLHA = :TIPO_FOLHA",
        "  AND E.TIPO IN ('P', 'D')",
        "GROUP BY E.CODIGO, E.DESCRICAO",
        "ORDER BY E.CODIGO",
    ],
    17: [
        "SELECT F.MATRICULA, F.NOME, F.PIS, F.CPF,",
        "       F.DATA_ADMISSAO, F.DATA_DEMISSAO,",
        "       -- último salário anterior à data base",
        "       (SELECT FIRST 1 S.VALOR",
        "          FROM SALARIOS S",
        "         WHERE S.MATRICULA = F.MATRICULA",
        "           AND S.DATA_VIGENCIA <= :DATA_BASE",
        "         ORDER BY S.DATA_VIGENCIA DESC) AS SALARIO,",
        "       C.DESCRICAO AS CARGO",
        "FROM FUNCIONARIOS F",
        "INNER JOIN CARGOS C ON (C.CODIGO = F.CARGO)",
        "-- somente funcionários ativos ou afastados",
        "WHERE F.EMPRESA = :EMPRESA",
        "  AND F.SITUACAO IN ('A', 'F')",
        "  -- AND F.LOTACAO = :LOTACAO",
        "  AND F.DATA_ADMISSAO <= :DATA_BASE",
        "ORDER BY F.NOME",
    ],
    27: [
        "SELECT F.MATRICULA, F.NOME,",
        "       CASE EXTRACT(MONTH FROM F.DATA_ADMISSAO)",
        "         WHEN 1 THEN 'Janeiro'",
        "         WHEN 2 THEN 'Fevereiro'",
        "         WHEN 3 THEN 'Março'",
        "         WHEN 4 THEN 'Abril'",
        "         WHEN 5 THEN 'Maio'",
        "         WHEN 6 THEN 'Junho'",
        "         WHEN 7 THEN 'Julho'",
        "         WHEN 8 THEN 'Agosto'",
        "         WHEN 9 THEN 'Setembro'",
        "         WHEN 10 THEN 'Outubro'",
        "         WHEN 11 THEN 'Novembro'",
        "         ELSE 'Dezembro'",
        "       END AS MES_ADMISSAO,",
        "       CASE F.SEXO",
        "         WHEN 'M' THEN 'Masculino'",
        "         ELSE 'Feminino'",
        "       END AS SEXO,",
        "       F.DATA_ADMISSAO, L.DESCRICAO AS LOTACAO",
        "FROM FUNCIONARIOS F",
        "INNER JOIN LOTACOES L ON (L.CODIGO = F.LOTACAO)",
        "WHERE F.EMPRESA = :EMPRESA",
        "  AND F.SITUACAO = 'A'",
        "  AND F.DATA_ADMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL",
        "ORDER BY EXTRACT(MONTH FROM F.DATA_ADMISSAO),",
        "         F.NOME",
    ],
}


def _summary_select():
    """The 66-line payroll summary: one SUM(CASE) column per event group."""
    groups = [
        ("SALARIO", "1, 2, 3"), ("HORAS_EXTRAS", "10, 11, 12, 13"), ("ADIC_NOTURNO", "15"),
        ("INSALUBRIDADE", "16"), ("PERICULOSIDADE", "17"), ("GRATIFICACAO", "20, 21"),
        ("COMISSAO", "22"), ("DSR", "25, 26"), ("FERIAS", "30, 31, 32"), ("DECIMO_TERCEIRO", "40, 41"),
        ("SALARIO_FAMILIA", "50"), ("INSS", "101"), ("IRRF", "102"), ("VALE_TRANSPORTE", "110"),
        ("PENSAO", "115"), ("FALTAS", "120, 121"), ("SINDICAL", "130"), ("ABONO", "27"),
        ("AVISO_PREVIO", "35"), ("PLR", "45"), ("AJUDA_CUSTO", "55"), ("DIARIAS", "56"),
        ("CONTRIB_ASSISTENCIAL", "131"), ("EMPRESTIMO", "140"), ("PLANO_SAUDE", "150"),
    ]
    lines = ["SELECT M.MATRICULA, F.NOME, L.DESCRICAO AS LOTACAO,"]
    for name, codes in groups:
        lines.append(f"       SUM(CASE WHEN M.EVENTO IN ({codes}) THEN M.VALOR ELSE 0 END)")
        lines.append(f"         AS {name},")
    lines += [
        "       SUM(CASE WHEN E.TIPO = 'P' THEN M.VALOR ELSE 0 END) AS PROVENTOS,",
        "       SUM(CASE WHEN E.TIPO = 'D' THEN M.VALOR ELSE 0 END) AS DESCONTOS,",
        "       SUM(CASE WHEN E.TIPO = 'P' THEN M.VALOR",
        "                WHEN E.TIPO = 'D' THEN -M.VALOR",
        "                ELSE 0 END) AS LIQUIDO",
        "FROM MOVIMENTO_FOLHA M ",
        "INNER JOIN EVENTOS E ON (E.CODIGO = M.EVENTO)",
        "INNER JOIN FUNCIONARIOS F ON (F.MATRICULA = M.MATRICULA)",
        "INNER JOIN LOTACOES L ON (L.CODIGO = F.LOTACAO)",
        "WHERE M.EMPRESA = :EMPRESA",
        "  AND M.COMPETENCIA = :COMPETENCIA",
        "  AND M.TIPO_FOLHA IN ('M', 'C')",
        "  AND E.TIPO <> 'B'",
        "GROUP BY M.MATRICULA, F.NOME, L.DESCRICAO",
        "ORDER BY L.DESCRICAO, F.NOME",
    ]
    assert len(lines) == 66
    return lines


SELECTS[66] = _summary_select()

# The select of the one layout whose document is written inline.
INLINE_SELECT = [
    "SELECT F.MATRICULA, F.NOME, F.CPF, F.PIS,",
    "       F.DATA_ADMISSAO, C.DESCRICAO AS CARGO,",
    "       L.DESCRICAO AS LOTACAO, F.SALARIO_BASE",
    "FROM FUNCIONARIOS F",
    "INNER JOIN CARGOS C ON (C.CODIGO = F.CARGO)",
    "INNER JOIN LOTACOES L ON (L.CODIGO = F.LOTACAO)",
    "WHERE F.EMPRESA = :EMPRESA",
    "  AND F.DATA_DEMISSAO IS NULL",
    "ORDER BY L.DESCRICAO,",
    "         F.NOME",
]

# ---------------------------------------------------------------------------
# Helpers


def sql_text(value):
    return "'" + value.replace("'", "''") + "'"


class Dates:
    FIRST = (2010, 3, 16)
    LAST = (2015, 11, 30)

    def __init__(self, rng):
        import datetime
        self.rng = rng
        self.first = datetime.date(*self.FIRST)
        self.span = (datetime.date(*self.LAST) - self.first).days

    def pair(self):
        """(DATAMOD, DATACADASTRO): a row is changed on or after it was entered."""
        import datetime
        a = self.rng.randint(0, self.span)
        b = self.rng.randint(0, self.span)
        cad, mod = min(a, b), max(a, b)
        d = lambda n: (self.first + datetime.timedelta(days=n)).isoformat()
        return sql_text(d(mod)), sql_text(d(cad))

    def bounds(self):
        """The two outermost dates, so the catalogue spans its whole period."""
        import datetime
        return (sql_text(datetime.date(*self.LAST).isoformat()),
                sql_text(datetime.date(*self.FIRST).isoformat()))


def upsert(table, values):
    assert len(values) == len(COLUMNS[table])
    v, m = INDENT[table]
    text = ("UPDATE OR INSERT INTO " + table + " (" + ", ".join(COLUMNS[table]) + ")\n"
            + " " * v + "VALUES (" + ", ".join(values) + ")\n"
            + " " * m + "MATCHING (" + ", ".join(KEYS[table]) + ");")
    return text.split("\n")


def cut(text, limit):
    return text if len(text) <= limit else text[:limit].rstrip(" -(")


def ascii_fold(text):
    table = str.maketrans("ÁÂÃÀÇÉÊÍÓÔÕÚáâãàçéêíóôõúüº", "AAAACEEIOOOUaaaaceeiooouuo")
    return text.translate(table)


def xml_attr(value):
    return (value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&#34;").replace("\r\n", "&#13;&#10;"))


# ---------------------------------------------------------------------------
# Report documents


class DocBuilder:
    """One FastReport 4 template as a list of elements with their depth."""

    def __init__(self, rng, title, version, standalone):
        self.rng = rng
        self.title = title
        self.version = version
        self.standalone = standalone
        self.items = []  # (depth, text)
        self.memo_no = 0

    def add(self, depth, text):
        self.items.append((depth, text))

    def memo(self, depth, top, left, width, text, dataset=None, field=None, bold=False, extra=()):
        self.memo_no += 1
        a = [("Name", f"Memo{self.memo_no}"), ("Left", f"{left:.5g}"), ("Top", f"{top:.5g}"),
             ("Width", f"{width:.7g}"), ("Height", "18.89765"), ("ShowHint", "False")]
        if dataset:
            a += [("DataField", field), ("DataSet", f"frxDB{dataset}"), ("DataSetName", dataset)]
        a += [("Font.Charset", "1"), ("Font.Color", "0"), ("Font.Height", "-13" if bold else "-11"),
              ("Font.Name", "Arial"), ("Font.Style", "1" if bold else "0")]
        a += list(extra)
        a += [("ParentFont", "False"), ("Text", text)]
        self.add(depth, "<TfrxMemoView " + " ".join(f'{k}="{xml_attr(v)}"' for k, v in a) + "/>")


def root_attributes(rng, version, name, description, script):
    created = 40253 + rng.randint(0, 600)
    changed = created + rng.randint(0, 1500)
    return [
        ("Version", version), ("DotMatrixReport", "False"), ("IniFile", "\\Software\\Fast Reports"),
        ("PreviewOptions.Buttons", "4095"), ("PreviewOptions.Zoom", "1"),
        ("PrintOptions.Printer", "Default"), ("PrintOptions.PrintOnSheet", "0"),
        ("ReportOptions.Author", "Depto. Pessoal"),
        ("ReportOptions.CreateDate", f"{created},{rng.randint(1000000000, 9999999999)}"),
        ("ReportOptions.Description.Text", description),
        ("ReportOptions.LastChange", f"{changed},{rng.randint(1000000000, 9999999999)}"),
        ("ReportOptions.Name", name),
        ("ScriptLanguage", "PascalScript"), ("ScriptText.Text", script),
    ]


def tag(name, attrs, close=False):
    return "<" + name + "".join(f' {k}="{xml_attr(v)}"' for k, v in attrs) + ("/>" if close else ">")


FIELDS = ["MATRICULA", "NOME", "CPF", "PIS", "DATA_ADMISSAO", "CARGO", "LOTACAO", "SALARIO_BASE",
          "EVENTO", "DESCRICAO", "REFERENCIA", "VALOR", "COMPETENCIA", "DIAS", "SITUACAO"]
DATASETS = ["qryFuncionarios", "qryEventos", "qryLotacoes", "qryEmpresa", "qryDependentes", "qryFerias"]


def hex_data(rng, length):
    """Picture bytes as the designer stores them: class name, PNG signature, then data."""
    head = "0954506E67496D61676589504E470D0A1A0A0000000D49484452"
    body = "".join(rng.choice("0123456789ABCDEF") for _ in range(max(0, length - len(head))))
    return (head + body)[:length]


def build_archive_doc(rng, size, version, standalone, breaks, ending, cp1252_root, title):
    """One report document of exactly `size` bytes."""
    nl = "\r\n" if breaks else "  "
    decl = ('<?xml version="1.0" encoding="utf-8"' + (' standalone="no"' if standalone else "") + "?>")
    datasets = rng.sample(DATASETS, rng.randint(1, 3))
    main = datasets[0]
    script = "begin\r\n\r\nend."
    if rng.random() < 0.4:
        script = ("procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\r\nbegin\r\n"
                  "  Memo3.Visible := <Line#> > 0;\r\nend;\r\n\r\nbegin\r\n\r\nend.")
    description = f"{title} - emitido pelo módulo de pessoal"
    footer = " ".join(rng.sample(WORDS, 4)).capitalize()
    root = tag("TfrxReport", root_attributes(rng, version, title, description, script))
    if cp1252_root:
        root_bytes = root.encode("cp1252")
        assert any(b > 127 for b in root_bytes)
    else:
        root_bytes = root.encode("utf-8")

    def elements(n_rows, pad_hex, odd):
        b = DocBuilder(rng, title, version, standalone)
        b.add(1, "<Datasets>")
        for d in datasets:
            b.add(2, tag("item", [("DataSet", f"frxDB{d}"), ("DataSetName", d)], True))
        b.add(1, "</Datasets>")
        b.add(1, "<Variables/>")
        b.add(1, "<Styles/>")
        b.add(1, tag("TfrxDataPage", [("Name", "Data"), ("Height", "1000"), ("Left", "0"), ("Top", "0"),
                                      ("Width", "1000")]))
        for i, d in enumerate(datasets):
            cols = ", ".join(f"T.{f}" for f in FIELDS[:6 + i])
            sql = f"SELECT {cols}\r\nFROM {d[3:].upper()} T\r\nWHERE T.EMPRESA = :EMPRESA\r\nORDER BY 2"
            b.add(2, tag("TfrxIBXQuery", [
                ("Name", d), ("UserName", d), ("CloseDataSource", "True"), ("BCDToCurrency", "False"),
                ("IgnoreDupParams", "False"),
                ("SQL.Text", sql), ("pLeft", str(40 + 120 * i)), ("pTop", "40")], True))
        b.add(1, "</TfrxDataPage>")
        b.add(1, tag("TfrxReportPage", [
            ("Name", "Page1"), ("PaperWidth", "210"), ("PaperHeight", "297"), ("PaperSize", "9"),
            ("LeftMargin", "10"), ("RightMargin", "10"), ("TopMargin", "10"), ("BottomMargin", "10"),
            ("ColumnWidth", "0"), ("ColumnPositions.Text", ""), ("HGuides.Text", ""),
            ("VGuides.Text", "")]))
        b.add(2, tag("TfrxPageHeader", [("Name", "PageHeader1"), ("Height", "94.48825"), ("Left", "0"),
                                        ("Top", "18.89765"), ("Width", "718.1107")]))
        b.add(3, tag("TfrxPictureView", [
            ("Name", "Picture1"), ("Left", "0"), ("Top", "3.7795" if odd else "3.77953"),
            ("Width", "113.3859"), ("Height", "52.91342"), ("ShowHint", "False"),
            ("Picture.PropData", hex_data(rng, pad_hex)), ("HightQuality", "False")], True))
        b.memo(3, 7.55906, 120.94496, 480, title, bold=True, extra=[("HAlign", "haCenter")])
        b.memo(3, 7.55906, 600, 118.1107, "Página [Page#] de [TotalPages#]", extra=[("HAlign", "haRight")])
        b.memo(3, 30, 600, 118.1107, "[Date] [Time]", extra=[("HAlign", "haRight")])
        b.add(2, "</TfrxPageHeader>")
        b.add(2, tag("TfrxMasterData", [
            ("Name", "MasterData1"), ("Height", "18.89765"), ("Left", "0"), ("Top", "170.07885"),
            ("Width", "718.1107"), ("ColumnWidth", "0"), ("ColumnGap", "0"), ("DataSet", f"frxDB{main}"),
            ("DataSetName", main), ("RowCount", "0")]))
        for r in range(n_rows):
            f = FIELDS[r % len(FIELDS)]
            b.memo(3, 0, (r % 8) * 90, 90, f'[{main}."{f}"]', dataset=main, field=f)
        b.add(2, "</TfrxMasterData>")
        b.add(2, tag("TfrxPageFooter", [("Name", "PageFooter1"), ("Height", "22.67718"), ("Left", "0"),
                                        ("Top", "249.44898"), ("Width", "718.1107")]))
        b.memo(3, 0, 0, 400, footer)
        b.add(2, "</TfrxPageFooter>")
        b.add(1, "</TfrxReportPage>")
        parts = [decl.encode("ascii"), root_bytes]
        for depth, text in b.items:
            parts.append(((" " * (2 * depth)) if breaks else "").encode() + text.encode("utf-8"))
        parts.append(b"</TfrxReport>")
        return nl.encode().join(parts) + ending

    # Rows of memos take a share of the document, the picture the rest.
    base = len(elements(0, 0, False))
    row = len(elements(1, 0, False)) - base
    min_hex = 200
    assert base + min_hex <= size, (size, base)
    share = rng.uniform(0.35, 0.85)
    n_rows = max(1, int((size - base - min_hex) * share) // row)
    while base + n_rows * row + min_hex > size:
        n_rows -= 1
    fixed = len(elements(n_rows, 0, False))
    rest = size - fixed
    odd = rest % 2 == 1
    pad = rest + 1 if odd else rest
    doc = elements(n_rows, pad, odd)
    assert len(doc) == size, (len(doc), size)
    return doc


def doc_sizes(rng):
    """370 sizes that add up to the archive, with the fixed first, last, smallest and largest."""
    sizes = [0] * DOC_COUNT
    sizes[0], sizes[-1] = FIRST_DOC, LAST_DOC
    small, large = rng.sample(range(1, DOC_COUNT - 1), 2)
    sizes[small], sizes[large] = SMALLEST_DOC, LARGEST_DOC
    free = [i for i in range(DOC_COUNT) if sizes[i] == 0]
    want = ARCHIVE_SIZE - sum(sizes)
    raw = {i: rng.lognormvariate(0, 0.75) for i in free}
    lo, hi = SMALLEST_DOC + 11, LARGEST_DOC - 1000
    scale = want / sum(raw.values())
    for _ in range(50):
        for i in free:
            sizes[i] = min(hi, max(lo, round(raw[i] * scale)))
        total = sum(sizes)
        if total == ARCHIVE_SIZE:
            break
        scale *= (want + (ARCHIVE_SIZE - total)) / want
    diff = ARCHIVE_SIZE - sum(sizes)
    k = 0
    while diff:
        i = free[k % len(free)]
        step = 1 if diff > 0 else -1
        if lo <= sizes[i] + step <= hi:
            sizes[i] += step
            diff -= step
        k += 1
    assert sum(sizes) == ARCHIVE_SIZE and min(sizes) == SMALLEST_DOC and max(sizes) == LARGEST_DOC
    return sizes


def spread(rng, counts):
    out = [v for v, n in counts for _ in range(n)]
    rng.shuffle(out)
    return out


def build_archive(rng, titles):
    sizes = doc_sizes(rng)
    versions = spread(rng, VERSIONS)
    standalone = spread(rng, [(True, STANDALONE_DOCS), (False, DOC_COUNT - STANDALONE_DOCS)])
    no_break = set(rng.sample(range(DOC_COUNT), NO_BREAK_DOCS))
    endings = spread(rng, BREAK_ENDINGS)
    cp1252 = set(rng.sample(range(DOC_COUNT), DOC_COUNT - UTF8_DOCS))
    docs = []
    for i in range(DOC_COUNT):
        breaks = i not in no_break
        ending = endings.pop() if breaks else b"  "
        title = titles[i]
        if i not in cp1252 and rng.random() < 0.5:
            title = ascii_fold(title)
        docs.append(build_archive_doc(rng, sizes[i], versions[i], standalone[i], breaks, ending,
                                      i in cp1252, title))
    return docs


def check_xml(doc):
    """Guards the generator itself: every document must parse as XML."""
    body = doc.rstrip(b"\x00")
    start = body.index(b"<TfrxReport")
    end = body.index(b">", start)
    try:
        root = body[start:end + 1].decode("utf-8")
    except UnicodeDecodeError:
        root = body[start:end + 1].decode("cp1252")
    text = body[end + 1:].decode("utf-8")
    ET.fromstring("<?xml version=\"1.0\"?>" + root + text)


# ---------------------------------------------------------------------------
# The inline document: 62 lines, 1,376 double quotes, 40 semicolons, and one
# picture whose hexadecimal value is broken into lines of 1,024 characters.

INLINE_LINES = 62
INLINE_QUOTES = 1376
INLINE_SEMICOLONS = 40


def build_inline_doc(rng, title):
    extra_attrs = [("Frame.Typ", "15"), ("HAlign", "haLeft"), ("VAlign", "vaCenter"),
                   ("WordWrap", "False"), ("DisplayFormat.DecimalSeparator", ","),
                   ("DisplayFormat.FormatStr", "%2.2n"), ("DisplayFormat.Kind", "fkNumeric"),
                   ("Frame.Width", "0.5"), ("GapX", "3"), ("GapY", "1"), ("AllowHTMLTags", "False"),
                   ("Highlight.Font.Charset", "1"), ("Highlight.Font.Color", "255"),
                   ("Highlight.Font.Height", "-11"), ("Highlight.Font.Name", "Arial"),
                   ("Highlight.Font.Style", "0"), ("Highlight.Condition", ""), ("SuppressRepeated", "False"),
                   ("CharSpacing", "0"), ("LineSpacing", "2"), ("Rotation", "0"), ("Underlines", "False")]

    def build(extra_count, script_lines, memo_breaks):
        b = DocBuilder(rng, title, "4.12.1", False)
        main = "qryFuncionarios"
        b.add(0, '<?xml version="1.0" encoding="utf-8"?>')
        script = "begin\r\n\r\nend."
        if script_lines:
            body = "".join(f"  Memo{20 + k}.Visible := <Line#> > 0;\r\n" for k in range(script_lines))
            script = ("procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\r\nbegin\r\n" + body
                      + "end;\r\n\r\nbegin\r\n\r\nend.")
        b.add(0, tag("TfrxReport", root_attributes(rng, "4.12.1", title, "Relação de funcionários ativos",
                                                   script)))
        b.add(1, "<Datasets>")
        b.add(2, tag("item", [("DataSet", "frxDBqryFuncionarios"), ("DataSetName", main)], True))
        b.add(1, "</Datasets>")
        b.add(1, "<Variables/>")
        b.add(1, tag("TfrxDataPage", [("Name", "Data"), ("Height", "1000"), ("Left", "0"), ("Top", "0"),
                                      ("Width", "1000")]))
        sql = "SELECT * FROM FUNCIONARIOS\r\nWHERE DATA_DEMISSAO IS NULL"
        b.add(2, tag("TfrxIBXQuery", [("Name", main), ("UserName", main), ("CloseDataSource", "True"),
                                      ("BCDToCurrency", "False"), ("IgnoreDupParams", "False"),
                                      ("SQL.Text", sql), ("pLeft", "40"), ("pTop", "40")], True))
        b.add(1, "</TfrxDataPage>")
        b.add(1, tag("TfrxReportPage", [("Name", "Page1"), ("PaperWidth", "210"), ("PaperHeight", "297"),
                                        ("PaperSize", "9"), ("LeftMargin", "10"), ("RightMargin", "10"),
                                        ("TopMargin", "10"), ("BottomMargin", "10")]))
        b.add(2, tag("TfrxPageHeader", [("Name", "PageHeader1"), ("Height", "94.48825"), ("Left", "0"),
                                        ("Top", "18.89765"), ("Width", "718.1107")]))
        picture_at = len(b.items)
        b.add(3, "PICTURE")
        memos = []

        def memo(depth, *args, **kw):
            b.memo(depth, *args, **kw)
            memos.append(len(b.items) - 1)

        memo(3, 7.55906, 120.94496, 480, title, bold=True)
        memo(3, 30.23624, 120.94496, 480, "Funcionários ativos por lotação", bold=True)
        memo(3, 7.55906, 600, 118.1107, "Página [Page#] de [TotalPages#]")
        memo(3, 30.23624, 600, 118.1107, "[Date]")
        b.add(2, "</TfrxPageHeader>")
        b.add(2, tag("TfrxColumnHeader", [("Name", "ColumnHeader1"), ("Height", "22.67718"), ("Left", "0"),
                                          ("Top", "136.06308"), ("Width", "718.1107")]))
        heads = ["Matrícula", "Nome", "CPF", "PIS", "Admissão", "Cargo", "Lotação", "Salário Base"]
        for k, h in enumerate(heads):
            memo(3, 0, k * 90, 90, h, bold=True)
        b.add(2, "</TfrxColumnHeader>")
        b.add(2, tag("TfrxGroupHeader", [("Name", "GroupHeader1"), ("Height", "22.67718"), ("Left", "0"),
                                         ("Top", "181.41744"), ("Width", "718.1107"),
                                         ("Condition", f'{main}."LOTACAO"')]))
        memo(3, 0, 0, 400, f'Lotação: [{main}."LOTACAO"]', bold=True)
        b.add(2, "</TfrxGroupHeader>")
        b.add(2, tag("TfrxMasterData", [("Name", "MasterData1"), ("Height", "18.89765"), ("Left", "0"),
                                        ("Top", "226.7718"), ("Width", "718.1107"), ("ColumnWidth", "0"),
                                        ("ColumnGap", "0"), ("DataSet", "frxDBqryFuncionarios"),
                                        ("DataSetName", main), ("RowCount", "0")]))
        for k, f in enumerate(FIELDS[:8]):
            memo(3, 0, k * 90, 90, f'[{main}."{f}"]', dataset=main, field=f)
        b.add(2, "</TfrxMasterData>")
        b.add(2, tag("TfrxGroupFooter", [("Name", "GroupFooter1"), ("Height", "22.67718"), ("Left", "0"),
                                         ("Top", "268.34663"), ("Width", "718.1107")]))
        memo(3, 0, 0, 300, f'Total da lotação: [COUNT(MasterData1)]')
        memo(3, 0, 540, 178.1107, f'[SUM(<{main}."SALARIO_BASE">,MasterData1)]')
        b.add(2, "</TfrxGroupFooter>")
        b.add(2, tag("TfrxReportSummary", [("Name", "ReportSummary1"), ("Height", "30.23624"), ("Left", "0"),
                                           ("Top", "313.70099"), ("Width", "718.1107")]))
        memo(3, 0, 0, 300, "Total geral: [COUNT(MasterData1)] funcionários")
        memo(3, 0, 540, 178.1107, f'[SUM(<{main}."SALARIO_BASE">,MasterData1)]')
        memo(3, 0, 300, 120, "Salário médio")
        memo(3, 0, 420, 120, "[AVG(<SalarioBase>,MasterData1)]")
        b.add(2, "</TfrxReportSummary>")
        b.add(2, tag("TfrxPageFooter", [("Name", "PageFooter1"), ("Height", "22.67718"), ("Left", "0"),
                                        ("Top", "366.61441"), ("Width", "718.1107")]))
        memo(3, 0, 0, 500, "Observação:" + "\r\n" * memo_breaks + " conferir os dados antes da assinatura")
        memo(3, 0, 500, 120, "Recursos Humanos")
        memo(3, 0, 620, 98.1107, "[Date] [Time]")
        b.add(2, "</TfrxPageFooter>")
        b.add(1, "</TfrxReportPage>")
        b.add(0, "</TfrxReport>")
        lines = [(" " * (2 * d)) + t for d, t in b.items]
        # Optional attributes go to the memos in turn, before their ParentFont.
        for n in range(extra_count):
            i = memos[n % len(memos)]
            k, v = extra_attrs[(n // len(memos)) % len(extra_attrs)]
            lines[i] = lines[i].replace(' ParentFont="', f' {k}="{xml_attr(v)}" ParentFont="', 1)
        # The picture: its hexadecimal value goes on over five more lines of 1,024 characters.
        head = (" " * 6 + '<TfrxPictureView Name="Picture1" Left="0" Top="3.77953" Width="113.3859" '
                'Height="52.91342" ShowHint="False" Picture.PropData="')
        tail = '" HightQuality="False"/>'
        hexv = hex_data(rng, (1024 - len(head)) + 4 * 1024 + 360)
        first = 1024 - len(head)
        pic = [head + hexv[:first]]
        for k in range(4):
            pic.append(hexv[first + k * 1024:first + (k + 1) * 1024])
        pic.append(hexv[first + 4 * 1024:] + tail)
        lines[picture_at:picture_at + 1] = pic
        return lines

    lines = build(0, 0, 0)
    quotes = sum(line.count('"') for line in lines)
    need = INLINE_QUOTES - quotes
    assert need >= 0 and need % 2 == 0, need
    for script_lines in range(0, 6):
        for memo_breaks in range(0, 12):
            lines = build(need // 2, script_lines, memo_breaks)
            if sum(line.count(";") for line in lines) == INLINE_SEMICOLONS:
                break
        else:
            continue
        break
    assert len(lines) == INLINE_LINES, len(lines)
    assert sum(line.count('"') for line in lines) == INLINE_QUOTES
    assert sum(line.count(";") for line in lines) == INLINE_SEMICOLONS
    assert max(len(line) for line in lines) == 1024
    text = "\r\n".join(lines)
    assert "'" not in text
    ET.fromstring(text.encode("utf-8"))
    return lines


# ---------------------------------------------------------------------------
# Rows


def build_script(rng, docs_out):
    dates = Dates(rng)
    out = []  # (kind, lines) kind: 'blank' or statement

    def blank():
        out.append(None)

    def stmt(lines):
        out.append(lines)

    # GFILTRO_RELATORIO
    filtros = []
    for code in range(1, 59):
        ordem = 0 if code == 1 else 10000 if code == 58 else code * 100 + rng.choice([0, 0, 5, 10])
        dm, dc = dates.bounds() if code == 1 else dates.pair()
        filtros.append(upsert("GFILTRO_RELATORIO",
                              [str(code), sql_text(cut(FILTERS[code - 1], 35)), str(ordem), "0", dm, dc]))

    # GMENU: 64 root folders, 16 subfolders, leaves under them.
    used_tags = set()

    def new_tag(lo, hi):
        while True:
            t = rng.randint(lo, hi)
            if t not in used_tags:
                used_tags.add(t)
                return t

    menu_rows = []  # dicts
    roots = []
    for k, area in enumerate(AREAS[:64]):
        t = new_tag(1, 999)
        roots.append(t)
        menu_rows.append(dict(tag=t, help=0, parent=None, seq=k, desc=ROOT_PREFIX + area, form=None,
                              link=None, tipo="M", quebra=None, rel=None, area=area))
    subs = []
    for k in range(16):
        parent = roots[rng.randrange(64)]
        t = new_tag(1000, 1999)
        subs.append(t)
        menu_rows.append(dict(tag=t, help=0, parent=parent, seq=rng.randint(0, 99),
                              desc=f"Outros Relatórios {k + 1:02d}", form=None, link=None, tipo="M",
                              quebra=None, rel=None, area=None))
    folders = roots + subs
    leaves = []
    rel = 0
    for n in range(698 - 80):
        parent = rng.choice(folders)
        report = rng.choice(REPORTS)
        qual = rng.choice(QUALIFIERS)
        desc = cut(f"{report} {qual}", 80)
        tipo = rng.choices("RCPU", weights=[80, 8, 7, 5])[0]
        verb = rng.choice(FORM_VERBS)
        form = cut(f"{verb} {report.lower()} {qual.lower()} {rng.choice(FORM_TAILS)}", 117)
        words = [w for w in ascii_fold(report + " " + qual).replace("(", "").replace(")", "").split()
                 if len(w) > 2 and w not in ("por", "com", "para")]
        link = cut("Tfrm" + ("Rel" if tipo == "R" else "") + "".join(w.capitalize() for w in words), 36)
        if n < 40 and leaves:
            # A second entry for an existing window, told apart by its help context.
            base = leaves[rng.randrange(len(leaves))]
            taken = {r["help"] for r in menu_rows + leaves if r["tag"] == base["tag"]}
            helps = [h for h in range(1, 8) if h not in taken]
            if helps:
                t, h = base["tag"], rng.choice(helps)
            else:
                t, h = new_tag(2000, 9999), 0
        else:
            t, h = new_tag(2000, 9999), 0
        rel_value = None
        if tipo == "R":
            rel_value = rel % 202
            rel += 1
        leaves.append(dict(tag=t, help=h, parent=parent, seq=rng.randint(0, 999), desc=desc, form=form,
                           link=link, tipo=tipo, quebra=rng.choice([None, None, None, "S", "N", "PAG", "LINH"]),
                           rel=rel_value, area=None))
    # Leaves follow their folder, as the host's menu editor lists them.
    order = {t: i for i, t in enumerate(folders)}
    leaves.sort(key=lambda r: (order[r["parent"]], r["seq"], r["tag"], r["help"]))
    menu_rows += leaves
    states = ["AT"] * 90 + ["IN"] * 8 + ["BL"] * 2
    menu = []
    for i, r in enumerate(menu_rows):
        dm, dc = dates.pair()
        estado = "AT" if i < 3 else rng.choice(states) if i > 10 else ["AT", "IN", "BL"][i % 3]
        val = lambda v: "NULL" if v is None else (str(v) if isinstance(v, int) else sql_text(v))
        menu.append(upsert("GMENU", [
            "3", str(r["tag"]), str(r["help"]), val(r["parent"]), str(r["seq"]), sql_text(r["desc"]),
            val(r["form"]), sql_text(r["tipo"]), val(r["link"]), val(r["quebra"]), val(r["rel"]),
            sql_text(estado), str(int(rng.random() < 0.7)), str(int(rng.random() < 0.1)),
            str(int(rng.random() < 0.05)), str(int(rng.random() < 0.02)), "0", dm, dc]))
    assert len(menu) == 698

    # GLAYOUTS: 376 layouts of 1..401, 386 among them.
    cds = sorted(rng.sample([c for c in range(1, 402) if c != 386], 375) + [386])
    absent = sorted(set(range(1, 402)) - set(cds))
    assert len(absent) == 25
    null_docs = set(rng.sample([i for i, c in enumerate(cds) if c != 386], 6))
    multi = {}  # row index -> select lines
    keys = [6, 8, 9, 10, "10b", 17, 27, 66]
    picks = rng.sample([i for i in range(len(cds)) if cds[i] != 386], 8 + 11)
    for i, k in zip(picks[:8], keys):
        multi[i] = SELECTS[k]
    empty_sql = set(picks[8:])
    titles = []
    layout_desc = {}
    for i, c in enumerate(cds):
        d = cut(f"{rng.choice(REPORTS)} {rng.choice(QUALIFIERS)}" +
                (f" - {rng.choice(AREAS)}" if rng.random() < 0.5 else ""), 89)
        layout_desc[c] = d
        if i not in null_docs:
            titles.append(d)
    docs = build_archive(rng, titles)
    for d in docs:
        check_xml(d)
    docs_out.extend(docs)
    layouts = []
    offset = 0
    doc_iter = iter(docs)
    for i, c in enumerate(cds):
        if i in null_docs:
            ref = "NULL"
        else:
            doc = next(doc_iter)
            ref = f":h{offset:08X}_{len(doc):08X}"
            offset += len(doc)
        if i in multi:
            sql = sql_text("\n".join(multi[i]))
        elif i in empty_sql:
            sql = "''"
        else:
            sql = "NULL"
        dm, dc = dates.pair()
        layouts.append(upsert("GLAYOUTS", [str(c), "0", sql_text(layout_desc[c]), ref, sql, "NULL", "1", "0",
                                           dm, dc]))
    assert offset == ARCHIVE_SIZE

    # GLAYOUTS_DEFAULT: 403 rows over report menus; 13 layouts without a row of their own.
    no_row_default = absent[:13]
    no_row_filtros = absent[6:19]
    report_menus = [(r["tag"], r["help"]) for r in leaves if r["tipo"] == "R"]
    pairs = set()
    for c in no_row_default:
        pairs.add((c, rng.choice(report_menus)))
    while len(pairs) < 403:
        pairs.add((rng.choice(cds), rng.choice(report_menus)))
    defaults = []
    for c, (t, h) in sorted(pairs):
        dm, dc = dates.pair()
        defaults.append(upsert("GLAYOUTS_DEFAULT", [str(c), "3", str(t), str(h), "1", "0", dm, dc]))

    # GLAYOUTS_FILTROS: 3,032 rows, a handful of filters per layout.
    targets = cds + no_row_filtros
    counts = {c: rng.randint(3, 12) for c in targets}
    total = sum(counts.values())
    ring = sorted(targets)
    k = 0
    while total != 3032:
        c = ring[k % len(ring)]
        step = 1 if total < 3032 else -1
        if 1 <= counts[c] + step <= 20:
            counts[c] += step
            total += step
        k += 1
    filter_rows = []
    for c in sorted(targets):
        common = [1, 2, 3]
        chosen = set(common[:min(3, counts[c])])
        while len(chosen) < counts[c]:
            chosen.add(rng.randint(1, 58))
        for f in sorted(chosen):
            dm, dc = dates.pair()
            filter_rows.append(upsert("GLAYOUTS_FILTROS", [str(c), str(f), "0", dm, dc]))
    assert len(filter_rows) == 3032

    # The layout that comes back with its document inline.
    inline = build_inline_doc(rng, layout_desc[386])
    dm, dc = dates.pair()
    v, m = INDENT["GLAYOUTS"]
    prefix = " " * v + "VALUES (386, 0, " + sql_text(layout_desc[386]) + ", '"
    select = sql_text("\n".join(INLINE_SELECT))
    after = "', " + select + ", NULL, 1, 0, " + dm + ", " + dc + ")"
    after_lines = after.split("\n")
    last_lines = ["UPDATE OR INSERT INTO GLAYOUTS (" + ", ".join(COLUMNS["GLAYOUTS"]) + ")"]
    last_bytes = [last_lines[0].encode("cp1252")]
    doc_bytes = [line.encode("utf-8") for line in inline]
    doc_bytes[0] = prefix.encode("cp1252") + doc_bytes[0]
    doc_bytes[-1] = doc_bytes[-1] + after_lines[0].encode("cp1252")
    last_bytes += doc_bytes + [line.encode("cp1252") for line in after_lines[1:]]
    last_bytes.append((" " * m + "MATCHING (CDLAYOUT);").encode("cp1252"))
    assert len(last_bytes) == 73, len(last_bytes)

    # Assemble in the fixed order.
    for s in filtros:
        stmt(s)
    blank(); stmt([COMMIT]); blank()
    for i, s in enumerate(menu):
        stmt(s)
        if i == 499:
            stmt([COMMIT])
    blank(); stmt([COMMIT]); blank()
    stmt([BLOB_FILE_LINE]); blank()
    for s in layouts:
        stmt(s)
    blank(); stmt([COMMIT]); blank()
    for s in defaults:
        stmt(s)
    blank(); stmt([COMMIT]); blank(); blank()
    for i, s in enumerate(filter_rows):
        stmt(s)
        if i % 500 == 499:
            stmt([COMMIT])
    blank(); stmt([COMMIT]); blank(); blank()
    script = []
    for item in out:
        if item is None:
            script.append(b"")
        else:
            for line in item:
                for ch in line:
                    if ord(ch) > 127:
                        assert ch in ALLOWED_HIGH, ch
                script.append(line.encode("cp1252"))
    script += last_bytes
    script += [b"", COMMIT.encode()]
    assert len(script) == 13947, len(script)
    return b"".join(line + b"\r\n" for line in script)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "resources"))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out-dir", default=default_out, help="where to write the two files")
    args = ap.parse_args()
    rng = random.Random(SEED)
    docs = []
    script = build_script(rng, docs)
    archive = b"".join(docs)
    assert len(archive) == ARCHIVE_SIZE
    os.makedirs(args.out_dir, exist_ok=True)
    with open(os.path.join(args.out_dir, "seed_script.sql"), "wb") as f:
        f.write(script)
    with open(os.path.join(args.out_dir, "report_archive.bin"), "wb") as f:
        f.write(archive)
    return 0


if __name__ == "__main__":
    sys.exit(main())
