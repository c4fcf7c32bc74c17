insert into t values (:a, 'x:y', "q:z") -- :c
/* :d */ ?e
