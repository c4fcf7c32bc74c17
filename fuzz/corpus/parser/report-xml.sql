UPDATE OR INSERT INTO GLAYOUTS (ID, XML) VALUES (1, '<?xml version="1.0" encoding="Windows-1252"?>
<TfrxReport Version="4.9" Name="Relatório"><Memo Text="[Valor;''x'']"/></TfrxReport>') MATCHING (ID);
COMMIT WORK;
