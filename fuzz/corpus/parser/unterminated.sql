SELECT 'unterminated;
COMMIT;
X;
