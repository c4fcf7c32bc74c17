COMMITTED;
CONNECTION;
SETTINGS;
DROPPED;
ALTER^
ALTER!
INSERT(1);
update Or Insert into t values (1);
CoMmIt;
commit
;
