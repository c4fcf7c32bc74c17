-- leading comment; with a terminator
/* block
   comment; */ SELECT 1 FROM RDB$DATABASE;
/*/ COMMIT;
SELECT 1 FROM X -- c;
;
INSERT/* note */INTO T VALUES (1);
DELETE-- gone
FROM T;
SELECT 2 FROM T *
/ 3;
/* open comment
COMMIT;
