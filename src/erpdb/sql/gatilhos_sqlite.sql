-- The stand-in's triggers in a SQLite file, in SQLite's own SQL (run as one script).

-- The weighing record is written once: no change and no removal of a record. A DBA who drops
-- the trigger can still change a row; the record's chain of hashes is what shows that.
CREATE TRIGGER orvex_pcp__registro_pesagem_sem_alteracao
    BEFORE UPDATE ON orvex_pcp__registro_pesagem
BEGIN
    SELECT RAISE(ABORT, 'ORA-20010: O registro de pesagem não pode ser alterado nem excluído.');
END;
CREATE TRIGGER orvex_pcp__registro_pesagem_sem_exclusao
    BEFORE DELETE ON orvex_pcp__registro_pesagem
BEGIN
    SELECT RAISE(ABORT, 'ORA-20010: O registro de pesagem não pode ser alterado nem excluído.');
END;
