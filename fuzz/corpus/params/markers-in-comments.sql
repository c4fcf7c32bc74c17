select a -- :b ?
from t /* :c
? */ where d = :d -- :e