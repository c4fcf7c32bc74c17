execute block returns (n integer) as
begin
  for select count(*) from t where s = 'a:b' into :n do
    suspend;
end