SELECT 'it''s' FROM X;
SELECT "Quoted ""Name""" FROM "T";
SELECT 'a
--b;
c' FROM X;
ALTER TABLE "My Table" ADD C INTEGER;
'abc;def'
COMMIT;
