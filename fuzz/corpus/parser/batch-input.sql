BATCH START;
INSERT INTO T VALUES (1);
INSERT INTO T VALUES (2);
batch execute;
BATCH;
INPUT 'other.sql';
INPUT other2.sql;
