COMMENT ON TABLE GMENU IS 'Menu de relatórios: ação, preço € 10';
INSERT INTO T (S) VALUES ('ÉÇÃ“Ü “aspas” – traço');
ÉXECUTE PROCEDURE P;
-- comentário; ÿþ
COMMIT;
